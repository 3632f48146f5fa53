#include "captions.h"

#include "MainForm_.h"
#include "about_.h"
#include "add_.h"
#include "addsec_.h"
#include "base/Error.h"
#include "options_.h"
#include "pass_.h"
#include "redactor_.h"
#include "toolkit/Filter.h"
#include "toolkit/NameValueGrid.h"
#include "toolkit/QtTranslations.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>

#include <array>

namespace kv {

namespace {

// Name and Description are what assistive tools read for a control whose
// caption, label or hint does not say what it is.
enum class Prop { Caption, Hint, Filter, Message, Placeholder, Name, Description };

struct CaptionRow {
    const char* window;  // objectName of the window
    const char* control; // objectName of the control; nullptr for the window itself;
                         // for a message, its name
    Prop prop;
    const char* english;
    const char* russian;
};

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
    // The fields the record writer refuses.
    {"frm_add", "EmptySection", Prop::Message, "The section name is empty",
     "Не указано имя секции"},
    {"frm_add", "BadSection", Prop::Message,
     "The section name must not hold a line break, a zero character or \"]\"",
     "Имя секции не должно содержать перевод строки, нулевой символ или «]»"},
    {"frm_add", "EmptyLogin", Prop::Message, "The login is empty", "Не указано имя"},
    {"frm_add", "BadLogin", Prop::Message,
     "The login must not hold a line break, a zero character or \"=\"",
     "Имя не должно содержать перевод строки, нулевой символ или «=»"},
    {"frm_add", "BadPassword", Prop::Message,
     "The password must not hold a line break or a zero character",
     "Пароль не должен содержать перевод строки или нулевой символ"},
    {"frm_addsec", "btn_addclose", Prop::Caption, "Add&&Close", "Добавить"},
    {"frm_addsec", "btn_cencel", Prop::Caption, "Cancel", "Отмена"},
    {"frm_addsec", nullptr, Prop::Caption, "Add section", "Добавить секцию"},
    {"frm_addsec", "btn_addclose", Prop::Hint, "Rec&Close", "Записать и закрыть"},
    {"frm_addsec", "btn_cencel", Prop::Hint, "Cancel", "Отмена"},
    {"frm_addsec", "BadSectionName", Prop::Message,
     "The section name must not hold a line break or a zero character",
     "Имя секции не должно содержать перевод строки или нулевой символ"},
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
    // Messages any window may show; "%s" stands where the file, character or page goes.
    {"frm_main", "FileBusy", Prop::Message,
     "The file %s is being written by another program. Nothing was written; try again.",
     "Файл %s сейчас записывает другая программа. Ничего не записано; попробуйте ещё раз."},
    {"frm_main", "SettingsBusy", Prop::Message,
     "The settings file %s is being written by another program. Nothing was written; try "
     "again.",
     "Файл настроек %s сейчас записывает другая программа. Ничего не записано; попробуйте ещё "
     "раз."},
    {"frm_main", "SettingsDamaged", Prop::Message,
     "The settings file %s could not be read: it is not a registry file. It was kept as %s, "
     "and the program starts as on its first run.",
     "Файл настроек %s не удалось прочитать: это не файл реестра. Он сохранён как %s, и "
     "программа начинает работу как при первом запуске."},
    {"frm_main", "UnknownCodePage", Prop::Message,
     "The settings value CodePage names the code page \"%s\", which is not known here. Name "
     "a known one, such as windows-1251, or remove the value.",
     "Значение настройки CodePage называет кодовую страницу «%s», которая здесь неизвестна. "
     "Укажите известную, например windows-1251, или удалите значение."},
    {"frm_main", "NoSuchCharacter", Prop::Message,
     "The character \"%s\" cannot be written into this file: its code page %s has no such "
     "character. Nothing was written.",
     "Символ «%s» нельзя записать в этот файл: в его кодовой странице %s нет такого символа. "
     "Ничего не записано."},
    {"frm_main", "PasswordLibrary", Prop::Message, "The password library cannot be started",
     "Не удаётся запустить библиотеку паролей"},
    // Files too large, special files, and the copies kept before a destructive write.
    {"frm_main", "FileTooLarge", Prop::Message,
     "The file %s is larger than 128 MB, the most this program reads. Nothing was read or "
     "written.",
     "Файл %s больше 128 МБ — больше, чем читает эта программа. Ничего не прочитано и не "
     "записано."},
    {"frm_main", "NotAFile", Prop::Message,
     "%s is not a file but a device, a pipe or a socket. Nothing was written.",
     "%s — не файл, а устройство, канал или сокет. Ничего не записано."},
    {"frm_main", "CopyNotKept", Prop::Message,
     "A copy of %s could not be kept in %s: %s. Nothing was written.",
     "Не удалось сохранить копию %s в %s: %s. Ничего не записано."},
    {"frm_main", "CutShortWrite", Prop::Message,
     "A write to %s was cut short. The bytes it held before are kept in %s.",
     "Запись в файл %s была прервана. Прежнее содержимое файла сохранено в %s."},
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

std::array<QWidget*, 7> windows() {
    return {frm_main, frm_add, frm_options, frm_redactor, frm_about, frm_addsec, frm_setpass};
}

QWidget* windowNamed(const char* name) {
    for (QWidget* w : windows())
        if (w && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

void setCaption(QObject* target, const QString& text) {
    if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(target)) {
        // Labels size themselves to their text; a right-aligned one keeps its right edge.
        const int right = label->geometry().right();
        label->setText(text);
        label->adjustSize();
        if (label->alignment() & Qt::AlignRight)
            label->move(right - label->width() + 1, label->y());
    } else if (auto* w = qobject_cast<QWidget*>(target))
        w->setWindowTitle(text);
}

// A hint shows its "&" as it stands; read aloud it would be spoken, so the
// description has a blank in its place.
void setHint(QObject* target, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setToolTip(text);
    } else if (auto* w = qobject_cast<QWidget*>(target)) {
        w->setToolTip(text);
        w->setAccessibleDescription(QString(text).replace(QLatin1Char('&'), QLatin1Char(' ')));
    }
}

// A combo box's list and the text box of an editable one are named like the box.
void setAccessibleText(QObject* target, Prop prop, const QString& text) {
    auto* w = qobject_cast<QWidget*>(target);
    if (!w)
        return;
    prop == Prop::Name ? w->setAccessibleName(text) : w->setAccessibleDescription(text);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        setAccessibleText(combo->view(), prop, text);
        if (combo->lineEdit())
            setAccessibleText(combo->lineEdit(), prop, text);
    }
}

// A window with filters takes them through its setFilterText(control, filter).
void setFilter(QWidget* window, const char* control, const QString& filter) {
    QMetaObject::invokeMethod(window, "setFilterText", Q_ARG(QString, QString::fromLatin1(control)),
                              Q_ARG(QString, filter));
}

// The windows are laid out with the Russian texts until a language is applied.
Language g_language = Language::Russian;

void applyRow(const CaptionRow& row, Language lang) {
    if (row.prop == Prop::Message)
        return; // read when the message is shown
    QWidget* window = windowNamed(row.window);
    if (!window)
        return;
    const QString text = QString::fromUtf8(lang == Language::English ? row.english : row.russian);
    if (row.prop == Prop::Filter) {
        setFilter(window, row.control, text);
        return;
    }
    QObject* target = window;
    if (row.control) {
        target = window->findChild<QObject*>(QLatin1String(row.control));
        if (!target)
            return;
    }
    if (row.prop == Prop::Placeholder) {
        if (auto* grid = qobject_cast<kv::ui::NameValueGrid*>(target))
            grid->setHintText(text);
    } else if (row.prop == Prop::Caption)
        setCaption(target, text);
    else if (row.prop == Prop::Name || row.prop == Prop::Description)
        setAccessibleText(target, row.prop, text);
    else
        setHint(target, text);
}

} // namespace

void applyCaptions(Language lang) {
    g_language = lang;
    // Qt's own dialogs and buttons speak the same language as the windows.
    ui::useQtTranslations(lang == Language::English ? QLocale::English : QLocale::Russian);
    for (const CaptionRow& row : kCaptions)
        applyRow(row, lang);
    // A window whose layout follows its texts places its controls again.
    for (QWidget* w : windows())
        if (w && w->metaObject()->indexOfMethod("captionsApplied()") >= 0)
            QMetaObject::invokeMethod(w, "captionsApplied");
}

void applyAccessibleNames(Language lang) {
    for (const CaptionRow& row : kCaptions)
        if (row.prop == Prop::Name || row.prop == Prop::Description)
            applyRow(row, lang);
}

QString captionText(const char* window, const char* control, Language lang) {
    for (const CaptionRow& row : kCaptions)
        if (qstrcmp(row.window, window) == 0 && row.control && qstrcmp(row.control, control) == 0)
            return QString::fromUtf8(lang == Language::English ? row.english : row.russian);
    return QString();
}

QString captionMessage(const char* window, const char* name) {
    for (const CaptionRow& row : kCaptions)
        if (row.prop == Prop::Message && qstrcmp(row.window, window) == 0 &&
            qstrcmp(row.control, name) == 0)
            return QString::fromUtf8(g_language == Language::English ? row.english : row.russian);
    return QString();
}

QString messageText(const Error& e) {
    if (g_language == Language::English)
        return e.text();
    for (const CaptionRow& row : kCaptions)
        if (row.prop == Prop::Message && e.wording() == QLatin1String(row.english))
            return Error::fill(QString::fromUtf8(row.russian), e.args());
    return e.text();
}

} // namespace kv
