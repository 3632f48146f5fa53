#include "ScriptedPrompts.h"

namespace kvtest::prompts {

namespace {
QVector<kv::ui::ShownBox>& kept() {
    static QVector<kv::ui::ShownBox> boxes;
    return boxes;
}
} // namespace

void setScripted(bool on) {
    if (on)
        kv::ui::prompts::setCatcher([](const kv::ui::ShownBox& box) { kept().push_back(box); });
    else
        kv::ui::prompts::setCatcher({});
}

const QVector<kv::ui::ShownBox>& shown() {
    return kept();
}

void clearShown() {
    kept().clear();
}

} // namespace kvtest::prompts
