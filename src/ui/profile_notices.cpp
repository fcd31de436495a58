#include "ui/profile_notices.h"

#include "core/program.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/text.h"

namespace Kestrel {

void ProfileNotices::OnStart() {
    if (Engine::GameObject* p = panel.get()) p->SetActive(false);
    // What happened before the title (the profile's load) is news here too; older saves' failures
    // were shown where they happened.
    if (Program* program = Program::global(); showEarlierNotice && program && !program->notices().empty())
        Show(program->notices().back());
    noticesSeen_ = Program::global() ? Program::global()->notices().size() : 0;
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
        const std::string& failure = program->saveFailure();
        if (failure != failureSeen_ && !failure.empty()) Show("Not saved: " + failure);
        failureSeen_ = failure;
    }
    if (!shown_.empty() && runtime().time().unscaledTime - shownAt_ > showSeconds) {
        shown_.clear();
        if (Engine::GameObject* p = panel.get()) p->SetActive(false);
    }
}

}  // namespace Kestrel
