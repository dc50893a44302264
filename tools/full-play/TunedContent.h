#pragma once

#include <string>

namespace playkit
{

/// The content the whole-game play (tests/play/full.play) is written against: the generated content tree in
/// `fixtures`, served with a pre-registration bonus of 3,000 gold so the shop has gold to spend at once, and
/// tuned so chapter 1 ends within the play: every creature but the tutorial's brings 80 love, so one gift after
/// the tutorial fills the gauge; the first aquarium's first level hatches creature 1 only (one announcement,
/// whatever the catches) and needs 50 points, the tutorial's catches and one more. Written into the new folder
/// `root` (unchanged files as links to the fixtures). False, with the reason in `error`, when it cannot be.
bool writeTunedContent(const std::string& fixtures, const std::string& root, std::string& error);

} // namespace playkit
