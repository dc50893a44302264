#include "engine/ui/FactoryClasses.h"

#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ObjectFactory.h"
#include "engine/ui/PageView.h"

namespace engine::ui
{

void registerFactoryClasses()
{
    // Each record registers a copy of itself when constructed.
    static const ObjectFactory::Registration button("Button", &Button::createForFactory);
    static const ObjectFactory::Registration layout("Layout", &Layout::createForFactory);
    static const ObjectFactory::Registration pageView("PageView", &PageView::createForFactory);
    (void)button;
    (void)pageView;
    (void)layout;
}

} // namespace engine::ui
