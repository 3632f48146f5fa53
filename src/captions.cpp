#include "captions.h"

#include "base/Error.h"
#include "toolkit/Filter.h"

namespace kv {

namespace {

// Label and pattern take turns between the bars, so this holds two choices: "All files -> *.*"
// with *.*, then "Text files -> *.txt" with *.txt. The part after "->" belongs to the visible
// label; the pattern is the piece after the next bar. The open dialog, the save dialog and the
// options window's filter rows share this text, so an edit here changes all three.
const char kEnglishFilter[] = "All files -> *.*|*.*|Text files -> *.txt|*.txt";

// The rows, in the order they are applied; each holds a text for every
// language, in the order of the language table (base/Languages.h).
const CaptionRow kCaptions[] = {
    {"frm_main", "N1", Prop::Caption, {"Файл", "File"}},
    {"frm_main", "N2", Prop::Caption, {"Открыть", "Open"}},
    {"frm_main", "N3", Prop::Caption, {"Новый", "New"}},
    {"frm_main", "N14", Prop::Caption, {"Добавить запись", "Add record"}},
    {"frm_main", "N7", Prop::Caption, {"Редактирование файла", "Edit file"}},
    {"frm_main", "N9", Prop::Caption, {"Выход", "Exit"}},
    {"frm_main", "N16", Prop::Caption, {"Настройки", "Options"}},
    {"frm_main", "N12", Prop::Caption, {"Путь к файлу", "File path"}},
    {"frm_main", "N15", Prop::Caption, {"Положение окна", "Window position"}},
    {"frm_main", "N18", Prop::Caption, {"Программа AlwaysOnTop", "AlwaysOnTop"}},
    {"frm_main", "N11", Prop::Caption, {"Запоминать положение", "Remember position"}},
    {"frm_main", "N19", Prop::Caption, {"Язык", "Language"}},
    {"frm_main", "N10", Prop::Caption, {"Справка", "Help"}},
    {"frm_main", "N13", Prop::Caption, {"О...", "About..."}},
    {"frm_main", "N21", Prop::Caption, {"Кнопки", "Buttons"}},
    {"frm_main", "N26", Prop::Caption, {"Очищать буфер обмена", "Clear clipboard"}},
    {"frm_main",
     "str_vernat",
     Prop::Placeholder,
     {"Файл с паролями ещё не выбран.\nФайл > Новый (Ctrl+N) создаёт его, Файл > Открыть (Ctrl+O) "
      "открывает.\nСтроки в нём такие:\n[Почта]\nalice=secret",
      "No credential file yet.\nFile > New (Ctrl+N) creates one, File > Open (Ctrl+O) opens "
      "one.\nIts lines look like this:\n[Mail]\nalice=secret"}},
    {"frm_main", "dlg_open", Prop::Filter, {kv::ui::kDesignFilter, kEnglishFilter}},
    {"frm_main", "dlg_save", Prop::Filter, {kv::ui::kDesignFilter, kEnglishFilter}},
    {"frm_main", "N4", Prop::Caption, {"Добавить запись", "Add record"}},
    {"frm_main", "MenuItemShow", Prop::Caption, {"Показать", "Show program"}},
    {"frm_main", "MenuItemExit", Prop::Caption, {"Выход", "Exit"}},
    {"frm_main", "N22", Prop::Caption, {"Защита", "Protect"}},
    {"frm_main", "N23", Prop::Caption, {"Пароль при запуске", "Password on startup"}},
    {"frm_main", "N24", Prop::Caption, {"Задать пароль", "Set password"}},
    {"frm_main", "lb_passw", Prop::Caption, {"Пароль ->>", "Password ->>"}},
    {"frm_add", nullptr, Prop::Caption, {"Добавить запись", "Add record"}},
    {"frm_add", "Label1", Prop::Caption, {"Секция", "Section"}},
    {"frm_add", "lb_name", Prop::Caption, {"Имя", "Login"}},
    {"frm_add", "lb_pass", Prop::Caption, {"Пароль", "Password"}},
    {"frm_add", "lb_1", Prop::Caption, {"Обновляемый файл", "Add record to file..."}},
    {"frm_add", "btn_cencel", Prop::Caption, {"Отмена", "Cancel"}},
    {"frm_add", "btn_close", Prop::Caption, {"OK", "OK"}},
    {"frm_add", "btn_rec", Prop::Caption, {"Применить", "Apply"}},
    {"frm_add", "btn_addsec", Prop::Hint, {"Добавить секцию", "Add section"}},
    {"frm_add", "btn_cencel", Prop::Hint, {"Отмена", "Cancel"}},
    {"frm_add", "btn_close", Prop::Hint, {"Записать и закрыть", "Rec&Close"}},
    {"frm_add", "btn_rec", Prop::Hint, {"Записать", "Rec"}},
    {"frm_addsec", "btn_addclose", Prop::Caption, {"Добавить", "Add&&Close"}},
    {"frm_addsec", "btn_cencel", Prop::Caption, {"Отмена", "Cancel"}},
    {"frm_addsec", nullptr, Prop::Caption, {"Добавить секцию", "Add section"}},
    {"frm_addsec", "btn_addclose", Prop::Hint, {"Записать и закрыть", "Rec&Close"}},
    {"frm_addsec", "btn_cencel", Prop::Hint, {"Отмена", "Cancel"}},
    {"frm_options", "filter", Prop::Filter, {kv::ui::kDesignFilter, kEnglishFilter}},
    {"frm_options", "btn_cencel", Prop::Caption, {"Отмена", "Cancel"}},
    {"frm_options", "btn_close", Prop::Caption, {"OК", "Ok"}}, // Latin O, Cyrillic Ka
    {"frm_options", "lb", Prop::Caption, {"Автозагружаемый файл:", "Startup file: "}},
    {"frm_options", nullptr, Prop::Caption, {"Путь к файлу", "File path"}},
    // (the value label is moved after the caption label's text, below)
    {"frm_options", "btn_cencel", Prop::Hint, {"Отмена", "Cancel"}},
    {"frm_options", "btn_close", Prop::Hint, {"Применить и закрыть", "Apply&Close"}},
    {"frm_redactor", nullptr, Prop::Caption, {"Редактирование файла", "Edit file"}},
    {"frm_redactor", "btn_cencel", Prop::Caption, {"Отмена", "Cancel"}},
    {"frm_redactor", "btn_close", Prop::Caption, {"OK", "OK"}},
    {"frm_redactor", "btn_save", Prop::Caption, {"Сохранить", "Save"}},
    {"frm_redactor", "dlg_open_r", Prop::Caption, {"Открыть", "Open"}},
    {"frm_redactor", "btn_cencel", Prop::Hint, {"Отмена", "Cancel"}},
    {"frm_redactor", "btn_close", Prop::Hint, {"Сохранить и закрыть", "Save&Close"}},
    {"frm_redactor", "btn_save", Prop::Hint, {"Сохранить файл", "Save file"}},
    {"frm_redactor", "dlg_open_r", Prop::Hint, {"Открыть файл", "Open file"}},
    {"frm_about", "btn_close", Prop::Caption, {"OK", "OK"}},
    {"frm_about", nullptr, Prop::Caption, {"О...", "About..."}},
    {"frm_main", "SpeedButton1", Prop::Hint, {"Сохранить файл", "Save file"}},
    {"frm_main", "SpeedButton2", Prop::Hint, {"Открыть файл", "Open file"}},
    {"frm_main", "SpeedButton3", Prop::Hint, {"Добавить запись", "Add record"}},
    {"frm_main", "SpeedButton4", Prop::Hint, {"Редактировать файл", "Edit file"}},
    {"frm_main", "SpeedButton5", Prop::Hint, {"Выход", "Exit"}},
    // The caption of the locked layout, set at start-up only.
    {"frm_main", nullptr, Prop::LockedTitle, {"Введите пароль", "Enter password"}},
    {"frm_setpass", "btn_cancel", Prop::Caption, {"Отмена", "Cancel"}},
    {"frm_setpass", "btn_close", Prop::Caption, {"OK", "OK"}},
    {"frm_setpass", nullptr, Prop::Caption, {"Задать пароль", "Set password"}},
    {"frm_setpass", "chb_showpass", Prop::Caption, {"Показать пароль", "Show password"}},
    // Names for assistive tools.
    {"frm_main", "str_vernat", Prop::Name, {"Имена и пароли", "Logins and passwords"}},
    // The button bar's pictures say what each button does, and so do their
    // names; three of the hints name another button's command.
    {"frm_main", "SpeedButton1", Prop::Name, {"Новый файл", "New file"}},
    {"frm_main", "SpeedButton2", Prop::Name, {"Открыть файл", "Open file"}},
    {"frm_main", "SpeedButton3", Prop::Name, {"Редактировать файл", "Edit file"}},
    {"frm_main", "SpeedButton4", Prop::Name, {"Добавить запись", "Add record"}},
    {"frm_main", "SpeedButton5", Prop::Name, {"Выход", "Exit"}},
    // Qt's button for the menus that do not fit in the bar.
    {"frm_main", "qt_menubar_ext_button", Prop::Name, {"Другие меню", "More menus"}},
    {"frm_add", "btn_addsec", Prop::Name, {"Добавить секцию", "Add section"}},
    {"frm_add", "cmb_section", Prop::Name, {"Секция", "Section"}},
    {"frm_options", "fille", Prop::Name, {"Файлы", "Files"}},
    {"frm_options", "dir", Prop::Name, {"Папки", "Folders"}},
    {"frm_options", "drive", Prop::Name, {"Диск", "Drive"}},
    {"frm_options", "filter", Prop::Name, {"Тип файлов", "File type"}},
    {"frm_redactor", "mm_red", Prop::Name, {"Текст файла", "File text"}},
    {"frm_about", "Image1", Prop::Name, {"Значок программы", "Program icon"}},
    {"frm_about", "Image2", Prop::Name, {"Страница программы", "Program web page"}},
    {"frm_about", "Memo1", Prop::Name, {"Благодарности", "Thanks"}},
    {"frm_about",
     "lb_url",
     Prop::Description,
     {"Ссылка: открывает веб-страницу", "Link: opens the web page"}},
    {"frm_about",
     "lb_mailto",
     Prop::Description,
     {"Ссылка: создаёт письмо", "Link: writes a mail"}},
    {"frm_about",
     "Image2",
     Prop::Description,
     {"Ссылка: открывает веб-страницу", "Link: opens the web page"}},
};

struct MessageRow {
    Message id;
    // In the order of the language table; nullptr: the wording that goes
    // with the id (English).
    const char* texts[kLanguageCount];
};

// The program's own messages; "%s" stands where the file, character or page goes.
const MessageRow kMessages[] = {
    {Message::EmptySection, {"Не указано имя секции", nullptr}},
    {Message::BadSection,
     {"Имя секции не должно содержать перевод строки, нулевой символ или «]»", nullptr}},
    {Message::EmptyLogin, {"Не указано имя", nullptr}},
    {Message::BadLogin,
     {"Имя не должно содержать перевод строки, нулевой символ или «=»", nullptr}},
    {Message::BadPassword,
     {"Пароль не должен содержать перевод строки или нулевой символ", nullptr}},
    {Message::BadSectionName,
     {"Имя секции не должно содержать перевод строки или нулевой символ", nullptr}},
    {Message::FileBusy,
     {"Файл %s сейчас записывает другая программа. Ничего не записано; попробуйте ещё раз.",
      nullptr}},
    {Message::SettingsBusy,
     {"Файл настроек %s сейчас записывает другая программа. Ничего не записано; попробуйте ещё "
      "раз.",
      nullptr}},
    {Message::SettingsDamaged,
     {"Файл настроек %s не удалось прочитать: это не файл реестра. Он сохранён как %s, и "
      "программа начинает работу как при первом запуске.",
      nullptr}},
    {Message::SettingsTooLarge,
     {"Файл настроек %s больше 64 МБ — намного больше любых настроек: это не файл настроек этой "
      "программы. Он сохранён как %s, и программа начинает работу как при первом запуске.",
      nullptr}},
    {Message::SettingsCutShort,
     {"Файл настроек %s оборван. Настройки, сохранившиеся целиком, оставлены, а утраченные "
      "начинаются как при первом запуске; файл в прежнем виде сохранён как %s.",
      nullptr}},
    {Message::UnknownCodePage,
     {"Значение настройки CodePage называет кодовую страницу «%s», которая здесь неизвестна. "
      "Укажите известную, например windows-1251, или удалите значение.",
      nullptr}},
    {Message::NoSuchCharacter,
     {"Символ «%s» нельзя записать в этот файл: в его кодовой странице %s нет такого символа. "
      "Ничего не записано.",
      nullptr}},
    {Message::UnknownUnicode,
     {"Файл %s записан в кодировке %s, которую эта программа не читает и не записывает. Файл "
      "оставлен как есть.",
      nullptr}},
    {Message::CutShortUtf16,
     {"Файл %s записан в UTF-16, но число байтов в нём нечётное: последний символ обрезан. Файл "
      "оставлен как есть.",
      nullptr}},
    {Message::PasswordLibrary, {"Не удаётся запустить библиотеку паролей", nullptr}},
    {Message::FileTooLarge,
     {"Файл %s больше 128 МБ — больше, чем читает эта программа. Ничего не прочитано и не "
      "записано.",
      nullptr}},
    {Message::NotAFile,
     {"%s — не файл, а устройство, канал или сокет. Ничего не записано.", nullptr}},
    {Message::CopyNotKept,
     {"Не удалось сохранить копию %s в %s: %s. Ничего не записано.", nullptr}},
    {Message::NoRoomForCopy,
     {"Диск заполнен: не удалось сохранить копию %s в %s, где лежат прежние копии. Ничего не "
      "записано. Освободите место на диске и попробуйте ещё раз.",
      nullptr}},
    {Message::ListFileNotAFile,
     {"%s больше не файл: на его месте папка или устройство. Список ничего из него не "
      "показывает, пока это снова не станет файлом.",
      nullptr}},
    {Message::CutShortWrite,
     {"Запись в файл %s была прервана. Прежнее содержимое файла сохранено в %s.", nullptr}},
    {Message::ChangedMeanwhile,
     {"Файл %s изменён другой программой, пока был открыт здесь.\n\nЗаменить его показанным "
      "здесь текстом? То, что в нём сейчас, сохранится копией в %s.",
      nullptr}},
    {Message::ReplaceIt, {"Заменить", nullptr}},
    {Message::KeepEditing, {"Продолжить правку", nullptr}},
};

// The texts of controls that are made in code, as the windows are laid out.
const LaidOutText kLaidOut[] = {
    {"frm_main", "N4", "Добавить"},
    {"frm_main", "MenuItemShow", "Показать"},
    {"frm_main", "MenuItemExit", "Выход"},
};

} // namespace

QString CaptionRow::text(Language lang) const {
    return QString::fromUtf8(texts[languageColumn(lang)]);
}

QString laidOutText(const char* window, const char* control) {
    for (const LaidOutText& row : kLaidOut)
        if (qstrcmp(row.window, window) == 0 && qstrcmp(row.control, control) == 0)
            return QString::fromUtf8(row.text);
    return QString();
}

// A view of the static table, not a copy: it stays valid for the whole run and costs nothing to
// pass around. The rows come in table order, so moving a row also changes when a caller walking
// the span reaches it.
std::span<const CaptionRow> captionRows() {
    return kCaptions;
}

// Pass nullptr as the control to get a window's own text: qstrcmp treats two null pointers as
// equal and a null as different from any string, even an empty one. So "frm_addsec", nullptr,
// Caption in English gives "Add section", while "btn_cencel" in its place gives "Cancel". The
// property is part of the key because one control may have several rows, such as a caption and a
// hint.
QString captionText(const char* window, const char* control, Prop prop, Language lang) {
    // The first match wins, so a second row with the same window, control and property would never
    // be returned from here, though captionRows would still hand it out.
    for (const CaptionRow& row : kCaptions)
        if (row.prop == prop && qstrcmp(row.window, window) == 0 &&
            qstrcmp(row.control, control) == 0)
            return row.text(lang);
    // An unknown key gives a null string and no error, so a misspelt control name shows up only as
    // missing text.
    return QString();
}

QString messageText(Message id, const QStringList& args, Language lang) {
    for (const MessageRow& row : kMessages)
        if (row.id == id && row.texts[languageColumn(lang)])
            return Error::fill(QString::fromUtf8(row.texts[languageColumn(lang)]), args);
    return Error::fill(QString::fromUtf8(englishWording(id)), args);
}

// Rewords from the id and the stored arguments, since the error's own text already has its
// arguments merged into an English sentence.
QString messageText(const Error& e, Language lang) {
    // Errors built from a plain text or a template carry no id, and this test must come before the
    // lookup, which would turn them into an empty string. "Cannot open file %s", for example,
    // comes back with its path filled in but still in English, whatever language is asked for.
    if (e.message() == Message::None)
        return e.text();
    return messageText(e.message(), e.args(), lang);
}

} // namespace kv
