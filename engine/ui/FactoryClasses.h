#pragma once

namespace engine::ui
{

/// Enters the widget classes into the object factory under their class
/// names. Called once at start-up, since the linker drops self-registering
/// records of a static library that nothing references; repeat calls change
/// nothing (the first registration of a name stays).
void registerFactoryClasses();

} // namespace engine::ui
