#include "ScriptedPrompts.h"

#include <deque>

namespace kvtest::prompts {

namespace {
QVector<kv::ui::ShownBox>& kept() {
    static QVector<kv::ui::ShownBox> boxes;
    return boxes;
}
std::deque<int>& answers() {
    static std::deque<int> queued;
    return queued;
}
} // namespace

void setScripted(bool on) {
    answers().clear();
    if (on)
        kv::ui::prompts::setCatcher([](const kv::ui::ShownBox& box) {
            kept().push_back(box);
            if (box.answers.isEmpty())
                return 0;
            if (answers().empty())
                return int(box.answers.size()) - 1;
            const int next = answers().front();
            answers().pop_front();
            return next;
        });
    else
        kv::ui::prompts::setCatcher({});
}

void queueAnswer(int answer) {
    answers().push_back(answer);
}

const QVector<kv::ui::ShownBox>& shown() {
    return kept();
}

void clearShown() {
    kept().clear();
}

} // namespace kvtest::prompts

namespace kvtest::dialogs {

namespace {

struct Script {
    std::deque<std::optional<QString>> answers;
    bool scripted = false;
    int executed = 0;
    const kv::ui::FileDialog* last = nullptr;
};

bool answer(Script& s, kv::ui::FileDialog& dialog, QWidget* parent) {
    ++s.executed;
    // Only the address is kept, so it must not be followed once the dialog is gone.
    s.last = &dialog;
    if (!s.answers.empty()) {
        const std::optional<QString> next = s.answers.front();
        s.answers.pop_front();
        if (next)
            dialog.fileName = *next;
        return next.has_value();
    }
    // A queued answer wins even with scripting off; without one, scripting decides between
    // cancelling and showing the dialog.
    return !s.scripted && dialog.show(parent);
}

// Every dialog is counted from the first use on.
Script& script() {
    static Script* s = [] {
        auto* made = new Script;
        kv::ui::FileDialog::setCatcher([made](kv::ui::FileDialog& dialog, QWidget* parent) {
            return answer(*made, dialog, parent);
        });
        return made;
    }();
    return *s;
}

} // namespace

void queueAnswer(std::optional<QString> fileName) {
    script().answers.push_back(std::move(fileName));
}

void setScripted(bool on) {
    script().scripted = on;
}

int executedCount() {
    return script().executed;
}

const kv::ui::FileDialog* lastExecuted() {
    return script().last;
}

void clearScript() {
    // Assigned in place, because the catcher keeps this object's address.
    script() = Script();
}

} // namespace kvtest::dialogs
