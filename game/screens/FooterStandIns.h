#pragma once

/// Until the footer's five target screens are built, their placeholders carry
/// the footer, so plays can go from tab to tab. Main thread only.
class FooterStandIns
{
public:
    /// Registers a stand-in for each target screen that has no maker yet.
    static void registerMissing();
};
