#include "ui/profile_notices.h"

#include <algorithm>

#include "core/program.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/text.h"

namespace Kestrel {

namespace {

// A quoted path in a message keeps its last two parts on the screen ('…/kestrel/profile.kestrelsav'):
// a long data directory would take the notice's three lines, and stderr has the whole path.
std::string ShortPaths(const std::string& message) {
    std::string out;
    std::size_t at = 0;
    while (at < message.size()) {
        const std::size_t open = message.find("'/", at);
        const std::size_t close = open == std::string::npos ? open : message.find('\'', open + 1);
        if (close == std::string::npos) break;
        const std::string path = message.substr(open + 1, close - open - 1);
        const std::size_t last = path.rfind('/');
        const std::size_t before = last == 0 ? std::string::npos : path.rfind('/', last - 1);
        out += message.substr(at, open + 1 - at);
        out += before == std::string::npos || before == 0 ? path : "\u2026" + path.substr(before);
        at = close;
        out += '\'';
        ++at;
    }
    return out + message.substr(std::min(at, message.size()));
}

}  // namespace

void ProfileNotices::OnStart() {
    if (Engine::GameObject* p = panel.get()) p->SetActive(false);
    Program* program = Program::global();
    if (!program) return;
    // What happened before the title (the profile's load) is news here too, and so is a failure
    // still standing (the save made just before this scene); older failures were shown where
    // they happened.
    if (showEarlierNotice && !program->notices().empty()) Show(program->notices().back());
    if (!program->saveFailure().empty()) Show("Not saved: " + program->saveFailure());
    noticesSeen_ = program->notices().size();
    failedSavesSeen_ = program->failedSaves();
}

void ProfileNotices::Show(const std::string& message) {
    shown_ = ShortPaths(message);
    shownAt_ = runtime().time().unscaledTime;
    if (Engine::Text* t = text.get()) t->set_text(shown_);
    if (Engine::GameObject* p = panel.get()) p->SetActive(true);
}

void ProfileNotices::OnFrame() {
    if (Program* program = Program::global()) {
        const auto& notices = program->notices();
        if (notices.size() > noticesSeen_) Show(notices.back());
        noticesSeen_ = notices.size();
        // Each failed save, even one failing as the last did: the player tried again.
        if (program->failedSaves() > failedSavesSeen_ && !program->saveFailure().empty())
            Show("Not saved: " + program->saveFailure());
        failedSavesSeen_ = program->failedSaves();
    }
    if (!shown_.empty() && runtime().time().unscaledTime - shownAt_ > showSeconds) {
        shown_.clear();
        if (Engine::GameObject* p = panel.get()) p->SetActive(false);
    }
}

}  // namespace Kestrel
