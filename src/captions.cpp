#include "captions.h"

#include "MainForm_.h"

namespace kv {

namespace {
const char* const kFilters[] = {
    "All files -> *.*|*.*|Text files -> *.txt|*.txt",
    "Все файлы -> *.*|*.*|Текст -> *.txt|*.txt",
};
} // namespace

void applyCaptions(Language lang) {
    const QString filter = QString::fromUtf8(kFilters[lang == Language::English ? 0 : 1]);
    frm_main->dlg_open.filter = filter;
    frm_main->dlg_save.filter = filter;
}

} // namespace kv
