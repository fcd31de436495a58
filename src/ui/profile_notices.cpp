#include "ui/profile_notices.h"

#include "core/program.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/text.h"

namespace Kestrel {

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
    shown_ = message;
    shownAt_ = runtime().time().unscaledTime;
    if (Engine::Text* t = text.get()) t->set_text(message);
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
