#include "captions.h"

#include "base/Error.h"
#include "toolkit/Filter.h"

namespace kv {

namespace {

const char kEnglishFilter[] = "All files -> *.*|*.*|Text files -> *.txt|*.txt";

// Both tables, row by row, in the order they are applied.
const CaptionRow kCaptions[] = {
    {"frm_main", "N1", Prop::Caption, "File", "Файл"},
    {"frm_main", "N2", Prop::Caption, "Open", "Открыть"},
    {"frm_main", "N3", Prop::Caption, "New", "Новый"},
    {"frm_main", "N14", Prop::Caption, "Add record", "Добавить запись"},
    {"frm_main", "N7", Prop::Caption, "Edit file", "Редактирование файла"},
    {"frm_main", "N9", Prop::Caption, "Exit", "Выход"},
    {"frm_main", "N16", Prop::Caption, "Options", "Настройки"},
    {"frm_main", "N12", Prop::Caption, "File path", "Путь к файлу"},
    {"frm_main", "N15", Prop::Caption, "Window position", "Положение окна"},
    {"frm_main", "N18", Prop::Caption, "AlwaysOnTop", "Программа AlwaysOnTop"},
    {"frm_main", "N11", Prop::Caption, "Remember position", "Запоминать положение"},
    {"frm_main", "N19", Prop::Caption, "Language", "Язык"},
    {"frm_main", "N10", Prop::Caption, "Help", "Справка"},
    {"frm_main", "N13", Prop::Caption, "About...", "О..."},
    {"frm_main", "N21", Prop::Caption, "Buttons", "Кнопки"},
    {"frm_main", "N26", Prop::Caption, "Clear clipboard", "Очищать буфер обмена"},
    {"frm_main", "str_vernat", Prop::Placeholder,
     "No credential file yet.\nFile > New (Ctrl+N) creates one, File > Open (Ctrl+O) opens "
     "one.\nIts lines look like this:\n[Mail]\nalice=secret",
     "Файл с паролями ещё не выбран.\nФайл > Новый (Ctrl+N) создаёт его, Файл > Открыть (Ctrl+O) "
     "открывает.\nСтроки в нём такие:\n[Почта]\nalice=secret"},
    {"frm_main", "dlg_open", Prop::Filter, kEnglishFilter, kv::ui::kDesignFilter},
    {"frm_main", "dlg_save", Prop::Filter, kEnglishFilter, kv::ui::kDesignFilter},
    {"frm_main", "N4", Prop::Caption, "Add record", "Добавить запись"},
    {"frm_main", "MenuItemShow", Prop::Caption, "Show program", "Показать"},
    {"frm_main", "MenuItemExit", Prop::Caption, "Exit", "Выход"},
    {"frm_main", "N22", Prop::Caption, "Protect", "Защита"},
    {"frm_main", "N23", Prop::Caption, "Password on startup", "Пароль при запуске"},
    {"frm_main", "N24", Prop::Caption, "Set password", "Задать пароль"},
    {"frm_main", "lb_passw", Prop::Caption, "Password ->>", "Пароль ->>"},
    {"frm_add", nullptr, Prop::Caption, "Add record", "Добавить запись"},
    {"frm_add", "Label1", Prop::Caption, "Section", "Секция"},
    {"frm_add", "lb_name", Prop::Caption, "Login", "Имя"},
    {"frm_add", "lb_pass", Prop::Caption, "Password", "Пароль"},
    {"frm_add", "lb_1", Prop::Caption, "Add record to file...", "Обновляемый файл"},
    {"frm_add", "btn_cencel", Prop::Caption, "Cancel", "Отмена"},
    {"frm_add", "btn_close", Prop::Caption, "OK", "OK"},
    {"frm_add", "btn_rec", Prop::Caption, "Apply", "Применить"},
    {"frm_add", "btn_addsec", Prop::Hint, "Add section", "Добавить секцию"},
    {"frm_add", "btn_cencel", Prop::Hint, "Cancel", "Отмена"},
    {"frm_add", "btn_close", Prop::Hint, "Rec&Close", "Записать и закрыть"},
    {"frm_add", "btn_rec", Prop::Hint, "Rec", "Записать"},
    {"frm_addsec", "btn_addclose", Prop::Caption, "Add&&Close", "Добавить"},
    {"frm_addsec", "btn_cencel", Prop::Caption, "Cancel", "Отмена"},
    {"frm_addsec", nullptr, Prop::Caption, "Add section", "Добавить секцию"},
    {"frm_addsec", "btn_addclose", Prop::Hint, "Rec&Close", "Записать и закрыть"},
    {"frm_addsec", "btn_cencel", Prop::Hint, "Cancel", "Отмена"},
    {"frm_options", "filter", Prop::Filter, kEnglishFilter, kv::ui::kDesignFilter},
    {"frm_options", "btn_cencel", Prop::Caption, "Cancel", "Отмена"},
    {"frm_options", "btn_close", Prop::Caption, "Ok", "OК"}, // Latin O, Cyrillic Ka
    {"frm_options", "lb", Prop::Caption, "Startup file: ", "Автозагружаемый файл:"},
    {"frm_options", nullptr, Prop::Caption, "File path", "Путь к файлу"},
    // (the value label is moved after the caption label's text, below)
    {"frm_options", "btn_cencel", Prop::Hint, "Cancel", "Отмена"},
    {"frm_options", "btn_close", Prop::Hint, "Apply&Close", "Применить и закрыть"},
    {"frm_redactor", nullptr, Prop::Caption, "Edit file", "Редактирование файла"},
    {"frm_redactor", "btn_cencel", Prop::Caption, "Cancel", "Отмена"},
    {"frm_redactor", "btn_close", Prop::Caption, "OK", "OK"},
    {"frm_redactor", "btn_save", Prop::Caption, "Save", "Сохранить"},
    {"frm_redactor", "dlg_open_r", Prop::Caption, "Open", "Открыть"},
    {"frm_redactor", "btn_cencel", Prop::Hint, "Cancel", "Отмена"},
    {"frm_redactor", "btn_close", Prop::Hint, "Save&Close", "Сохранить и закрыть"},
    {"frm_redactor", "btn_save", Prop::Hint, "Save file", "Сохранить файл"},
    {"frm_redactor", "dlg_open_r", Prop::Hint, "Open file", "Открыть файл"},
    {"frm_about", "btn_close", Prop::Caption, "OK", "OK"},
    {"frm_about", nullptr, Prop::Caption, "About...", "О..."},
    {"frm_main", "SpeedButton1", Prop::Hint, "Save file", "Сохранить файл"},
    {"frm_main", "SpeedButton2", Prop::Hint, "Open file", "Открыть файл"},
    {"frm_main", "SpeedButton3", Prop::Hint, "Add record", "Добавить запись"},
    {"frm_main", "SpeedButton4", Prop::Hint, "Edit file", "Редактировать файл"},
    {"frm_main", "SpeedButton5", Prop::Hint, "Exit", "Выход"},
    {"frm_setpass", "btn_cancel", Prop::Caption, "Cancel", "Отмена"},
    {"frm_setpass", "btn_close", Prop::Caption, "OK", "OK"},
    {"frm_setpass", nullptr, Prop::Caption, "Set password", "Задать пароль"},
    {"frm_setpass", "chb_showpass", Prop::Caption, "Show password", "Показать пароль"},
    // Names for assistive tools.
    {"frm_main", "str_vernat", Prop::Name, "Logins and passwords", "Имена и пароли"},
    // Qt's button for the menus that do not fit in the bar.
    {"frm_main", "qt_menubar_ext_button", Prop::Name, "More menus", "Другие меню"},
    {"frm_add", "btn_addsec", Prop::Name, "Add section", "Добавить секцию"},
    {"frm_add", "cmb_section", Prop::Name, "Section", "Секция"},
    {"frm_options", "fille", Prop::Name, "Files", "Файлы"},
    {"frm_options", "dir", Prop::Name, "Folders", "Папки"},
    {"frm_options", "drive", Prop::Name, "Drive", "Диск"},
    {"frm_options", "filter", Prop::Name, "File type", "Тип файлов"},
    {"frm_redactor", "mm_red", Prop::Name, "File text", "Текст файла"},
    {"frm_about", "Image1", Prop::Name, "Program icon", "Значок программы"},
    {"frm_about", "Image2", Prop::Name, "Program web page", "Страница программы"},
    {"frm_about", "Memo1", Prop::Name, "Thanks", "Благодарности"},
    {"frm_about", "lb_url", Prop::Description, "Link: opens the web page",
     "Ссылка: открывает веб-страницу"},
    {"frm_about", "lb_mailto", Prop::Description, "Link: writes a mail", "Ссылка: создаёт письмо"},
    {"frm_about", "Image2", Prop::Description, "Link: opens the web page",
     "Ссылка: открывает веб-страницу"},
};

struct MessageRow {
    Message id;
    const char* russian; // the English wording goes with the id
};

// The program's own messages; "%s" stands where the file, character or page goes.
const MessageRow kMessages[] = {
    {Message::EmptySection, "Не указано имя секции"},
    {Message::BadSection, "Имя секции не должно содержать перевод строки, нулевой символ или «]»"},
    {Message::EmptyLogin, "Не указано имя"},
    {Message::BadLogin, "Имя не должно содержать перевод строки, нулевой символ или «=»"},
    {Message::BadPassword, "Пароль не должен содержать перевод строки или нулевой символ"},
    {Message::BadSectionName, "Имя секции не должно содержать перевод строки или нулевой символ"},
    {Message::FileBusy,
     "Файл %s сейчас записывает другая программа. Ничего не записано; попробуйте ещё раз."},
    {Message::SettingsBusy,
     "Файл настроек %s сейчас записывает другая программа. Ничего не записано; попробуйте ещё "
     "раз."},
    {Message::SettingsDamaged,
     "Файл настроек %s не удалось прочитать: это не файл реестра. Он сохранён как %s, и "
     "программа начинает работу как при первом запуске."},
    {Message::UnknownCodePage,
     "Значение настройки CodePage называет кодовую страницу «%s», которая здесь неизвестна. "
     "Укажите известную, например windows-1251, или удалите значение."},
    {Message::NoSuchCharacter,
     "Символ «%s» нельзя записать в этот файл: в его кодовой странице %s нет такого символа. "
     "Ничего не записано."},
    {Message::PasswordLibrary, "Не удаётся запустить библиотеку паролей"},
    {Message::FileTooLarge,
     "Файл %s больше 128 МБ — больше, чем читает эта программа. Ничего не прочитано и не "
     "записано."},
    {Message::NotAFile, "%s — не файл, а устройство, канал или сокет. Ничего не записано."},
    {Message::CopyNotKept, "Не удалось сохранить копию %s в %s: %s. Ничего не записано."},
    {Message::CutShortWrite,
     "Запись в файл %s была прервана. Прежнее содержимое файла сохранено в %s."},
    {Message::ChangedMeanwhile,
     "Файл %s изменён другой программой, пока был открыт здесь.\n\nЗаменить его показанным "
     "здесь текстом? То, что в нём сейчас, сохранится копией в %s."},
    {Message::ReplaceIt, "Заменить"},
    {Message::KeepEditing, "Продолжить правку"},
};

} // namespace

QString CaptionRow::text(Language lang) const {
    return QString::fromUtf8(lang == Language::English ? english : russian);
}

std::span<const CaptionRow> captionRows() {
    return kCaptions;
}

QString captionText(const char* window, const char* control, Prop prop, Language lang) {
    for (const CaptionRow& row : kCaptions)
        if (row.prop == prop && qstrcmp(row.window, window) == 0 &&
            qstrcmp(row.control, control) == 0)
            return row.text(lang);
    return QString();
}

QString messageText(Message id, const QStringList& args, Language lang) {
    if (lang == Language::Russian)
        for (const MessageRow& row : kMessages)
            if (row.id == id)
                return Error::fill(QString::fromUtf8(row.russian), args);
    return Error::fill(QString::fromUtf8(englishWording(id)), args);
}

QString messageText(const Error& e, Language lang) {
    if (e.message() == Message::None)
        return e.text();
    return messageText(e.message(), e.args(), lang);
}

} // namespace kv
