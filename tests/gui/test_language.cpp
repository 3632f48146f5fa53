// The interface language: the two menu items switch the texts of all seven
// windows at once and store the choice; the stored value decides at start-up.
#include "AppFixture.h"
#include "ScriptedPrompts.h"
#include "ShownForAMoment.h"

#include "MainForm_.h"
#include "WindowSet.h"
#include "about_.h"
#include "add_.h"
#include "addsec_.h"
#include "captions.h"
#include "options_.h"
#include "pass_.h"
#include "platform/MachineRoot.h"
#include "redactor_.h"
#include "settings/Registry.h"
#include "toolkit/FileDialog.h"
#include "toolkit/FileLists.h"
#include "toolkit/Prompts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using kvtest::AppFixture;

namespace {

const QString kEnglishFilter = QStringLiteral("All files -> *.*|*.*|Text files -> *.txt|*.txt");
const QString kRussianFilter = QStringLiteral("Все файлы -> *.*|*.*|Текст -> *.txt|*.txt");

// A few rows as they are written down for the windows: the texts with
// ampersands, the look-alike OK captions, the trailing blank, and the rows
// whose Russian differs from the designed text.
struct Row {
    QWidget* (*window)();
    const char* control; // nullptr: the window itself
    kv::Prop prop;
    const char* english;
    const char* russian;
};

const Row kSample[] = {
    {[]() -> QWidget* { return frm_main; }, "N7", kv::Prop::Caption, "Edit file",
     "Редактирование файла"},
    {[]() -> QWidget* { return frm_main; }, "N4", kv::Prop::Caption, "Add record",
     "Добавить запись"},
    {[]() -> QWidget* { return frm_main; }, "SpeedButton4", kv::Prop::Hint, "Edit file",
     "Редактировать файл"},
    {[]() -> QWidget* { return frm_add; }, "btn_close", kv::Prop::Hint, "Rec&Close",
     "Записать и закрыть"},
    {[]() -> QWidget* { return frm_addsec; }, "btn_addclose", kv::Prop::Caption, "Add&&Close",
     "Добавить"},
    {[]() -> QWidget* { return frm_options; }, "btn_close", kv::Prop::Caption, "Ok", "OК"},
    {[]() -> QWidget* { return frm_options; }, "lb", kv::Prop::Caption,
     "Startup file: ", "Автозагружаемый файл:"},
    {[]() -> QWidget* { return frm_setpass; }, nullptr, kv::Prop::Caption, "Set password",
     "Задать пароль"},
};

QList<QWidget*> allWindows() {
    return {frm_main, frm_add, frm_options, frm_redactor, frm_about, frm_addsec, frm_setpass};
}

QWidget* windowNamed(const char* name) {
    for (QWidget* w : allWindows())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

// The text a person sees on the control (a menu's title, an item's or a
// button's caption, a label, a window caption, a file dialog's or the filter
// box's filter, the empty list's hint) or in its tip, and what assistive
// tools read as its name or description.
QString shownText(QWidget* window, const char* control, kv::Prop prop) {
    if (prop == kv::Prop::Filter) {
        if (window == frm_options)
            return frm_options->filter->filter();
        return (qstrcmp(control, "dlg_open") == 0 ? frm_main->dlg_open : frm_main->dlg_save).filter;
    }
    QObject* target = control ? window->findChild<QObject*>(QLatin1String(control))
                              : static_cast<QObject*>(window);
    if (!target)
        return QStringLiteral("<no control %1>").arg(QLatin1String(control));
    auto* widget = qobject_cast<QWidget*>(target);
    switch (prop) {
    case kv::Prop::Hint:
        if (auto* action = qobject_cast<QAction*>(target))
            return action->toolTip();
        return widget->toolTip();
    case kv::Prop::Placeholder:
        return frm_main->str_vernat->hintText();
    case kv::Prop::Name:
        return widget->accessibleName();
    case kv::Prop::Description:
        return widget->accessibleDescription();
    default:
        break;
    }
    if (auto* menu = qobject_cast<QMenu*>(target))
        return menu->title();
    if (auto* action = qobject_cast<QAction*>(target))
        return action->text();
    if (auto* button = qobject_cast<QAbstractButton*>(target))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(target))
        return label->text();
    return widget->windowTitle();
}

QString rowName(const char* window, const char* control, kv::Prop prop) {
    static const char* const kProps[] = {"caption", "hint",        "filter",      "placeholder",
                                         "name",    "description", "locked title"};
    return QString::fromLatin1(window) + QLatin1Char('.') +
           (control ? QString::fromLatin1(control) : QStringLiteral("(window)")) +
           QLatin1Char(' ') + QLatin1String(kProps[int(prop)]);
}

using Lang = kv::Language;

// Every row of the language's table is what its window shows.
void expectTexts(Lang lang) {
    for (const kv::CaptionRow& row : kv::captionRows()) {
        if (row.prop == kv::Prop::LockedTitle)
            continue; // no switch sets it: the start-up's caption (below)
        SCOPED_TRACE(rowName(row.window, row.control, row.prop).toStdString());
        QWidget* window = windowNamed(row.window);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(shownText(window, row.control, row.prop), row.text(lang));
    }
    for (const Row& row : kSample) {
        QWidget* window = row.window();
        SCOPED_TRACE(rowName(window->objectName().toLatin1().constData(), row.control, row.prop)
                         .toStdString());
        EXPECT_EQ(shownText(window, row.control, row.prop),
                  QString::fromUtf8(lang == Lang::English ? row.english : row.russian));
    }
    const QString filter = lang == Lang::English ? kEnglishFilter : kRussianFilter;
    EXPECT_EQ(frm_main->dlg_open.filter, filter);
    EXPECT_EQ(frm_main->dlg_save.filter, filter);
    EXPECT_EQ(frm_options->filter->filter(), filter);
    // The filter box lists the descriptions.
    EXPECT_EQ(frm_options->filter->itemText(0), lang == Lang::English
                                                    ? QStringLiteral("All files -> *.*")
                                                    : QStringLiteral("Все файлы -> *.*"));
    EXPECT_EQ(frm_options->filter->itemText(1), lang == Lang::English
                                                    ? QStringLiteral("Text files -> *.txt")
                                                    : QStringLiteral("Текст -> *.txt"));
}

// The value label starts 3 pixels right of the caption label, which fits its text.
void expectValueLabelAfterCaption(int top) {
    const QLabel* lb = frm_options->lb;
    EXPECT_EQ(lb->width(), lb->sizeHint().width());
    EXPECT_EQ(frm_options->lb_autoload->x(), lb->x() + lb->width() + 3);
    EXPECT_EQ(frm_options->lb_autoload->y(), top);
}

QString storedLang() {
    kv::settings::Registry r;
    r.openKey(kv::settings::kProgramKey, false);
    return r.readString(QStringLiteral("Lang"));
}

} // namespace

class Language : public AppFixture {
protected:
    void press(Qt::Key key) {
        frm_main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
        QTest::keyClick(frm_main, key, Qt::ControlModifier | Qt::AltModifier);
        QApplication::processEvents();
    }
    void pressEnglish() { press(Qt::Key_E); }
    void pressRussian() { press(Qt::Key_R); }
};

// The language menu is the language table: one radio item a language, in its
// order, with its caption and shortcut; and every caption row and message has
// a text for each (a message may fall back on its own wording).
TEST_F(Language, TheMenuAndTheRowsFollowTheLanguageTable) {
    create();
    const QList<QAction*> items = frm_main->N19->actions();
    ASSERT_EQ(items.size(), kv::kLanguageCount);
    for (int i = 0; i < kv::kLanguageCount; ++i) {
        const kv::LanguageRow& lang = kv::kLanguages[i];
        EXPECT_EQ(items[i]->objectName(), QLatin1String(lang.menuItem));
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(lang.caption));
        EXPECT_EQ(items[i]->shortcut(), QKeySequence(QString::fromLatin1(lang.shortcut)));
        EXPECT_TRUE(items[i]->isCheckable());
        EXPECT_EQ(items[i], frm_main->languageItem(lang.id));
        EXPECT_EQ(kv::languageStoredAs(QString::fromLatin1(lang.stored)), lang.id);
    }
    for (const kv::CaptionRow& row : kv::captionRows())
        for (const char* text : row.texts)
            EXPECT_NE(text, nullptr) << rowName(row.window, row.control, row.prop).toStdString();
}

TEST_F(Language, FirstRunReadsRussianWithTheTableTexts) {
    create();
    // Before the first activation the windows hold their designed texts.
    EXPECT_FALSE(frm_main->N20->isChecked());
    EXPECT_FALSE(frm_main->English1->isChecked());
    EXPECT_EQ(frm_add->lb_name->text(), QStringLiteral("Имя:"));
    start();
    EXPECT_TRUE(frm_main->N20->isChecked());
    EXPECT_FALSE(frm_main->English1->isChecked());
    expectTexts(Lang::Russian);
    // Design-time texts gave way to the table's.
    EXPECT_EQ(frm_add->Label1->text(), QStringLiteral("Секция"));
    EXPECT_EQ(frm_add->lb_pass->text(), QStringLiteral("Пароль"));
    EXPECT_EQ(frm_options->lb->text(), QStringLiteral("Автозагружаемый файл:"));
    EXPECT_EQ(storedLang(), QStringLiteral("ru"));
}

// Both directions switch every window at once, hidden as they are, and store the choice.
TEST_F(Language, EnglishAndBackSwitchEveryWindow) {
    seedFirstRunSettings();
    setString("FilePath", files.write("creds.txt", "a=1\r\n"));
    start();
    const QString valueText = frm_options->lb_autoload->text();
    EXPECT_FALSE(valueText.isEmpty());
    const int valueTop = frm_options->lb_autoload->y();
    expectValueLabelAfterCaption(valueTop);
    const int russianWidth = frm_options->lb->width();

    pressEnglish();
    EXPECT_TRUE(frm_main->English1->isChecked());
    EXPECT_FALSE(frm_main->N20->isChecked());
    expectTexts(Lang::English);
    EXPECT_EQ(storedLang(), QStringLiteral("en"));
    expectValueLabelAfterCaption(valueTop);
    EXPECT_NE(frm_options->lb->width(), russianWidth);

    pressRussian();
    EXPECT_TRUE(frm_main->N20->isChecked());
    EXPECT_FALSE(frm_main->English1->isChecked());
    expectTexts(Lang::Russian);
    EXPECT_EQ(storedLang(), QStringLiteral("ru"));
    expectValueLabelAfterCaption(valueTop);
    EXPECT_EQ(frm_options->lb->width(), russianWidth);

    // Texts the switch never touches.
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Korvalind"));
    EXPECT_EQ(frm_main->N20->text(), QStringLiteral("Russian"));
    EXPECT_EQ(frm_main->English1->text(), QStringLiteral("English"));
    EXPECT_EQ(frm_main->btn_okpassw->text(), QStringLiteral("OK"));
    EXPECT_EQ(frm_add->btn_addsec->text(), QStringLiteral("[...]"));
    EXPECT_EQ(frm_options->lb_autoload->text(), valueText);
    EXPECT_EQ(frm_main->str_vernat->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("  Login"));
    EXPECT_TRUE(shownErrors().isEmpty());
}

// The filter box keeps the chosen entry when only its descriptions change.
TEST_F(Language, TheFilterBoxKeepsItsEntry) {
    seedFirstRunSettings();
    start();
    frm_options->filter->setCurrentIndex(1);
    const QString mask = frm_options->filter->mask();
    pressEnglish();
    EXPECT_EQ(frm_options->filter->currentIndex(), 1);
    EXPECT_EQ(frm_options->filter->mask(), mask);
}

// A click on the item already checked clears it: nothing is checked, no text
// changes, and the same value is stored again.
struct Reclick {
    const char* name;
    const char* lang;
    Qt::Key key;
    Lang texts;
};

class LanguageReclick : public Language, public ::testing::WithParamInterface<Reclick> {};

TEST_P(LanguageReclick, UnchecksAndChangesNoText) {
    const Reclick& c = GetParam();
    seedFirstRunSettings();
    setString("Lang", c.lang);
    start();
    // Marks that only a fresh pass over the tables would overwrite.
    frm_main->N7->setText(QStringLiteral("marker"));
    frm_options->lb->setText(QStringLiteral("marker"));
    setString("Lang", "other"); // shows that the click writes the value again
    press(c.key);
    EXPECT_FALSE(frm_main->N20->isChecked());
    EXPECT_FALSE(frm_main->English1->isChecked());
    EXPECT_EQ(frm_main->N7->text(), QStringLiteral("marker"));
    EXPECT_EQ(frm_options->lb->text(), QStringLiteral("marker"));
    EXPECT_EQ(frm_main->N1->title(), QString::fromUtf8(c.texts == Lang::English ? "File" : "Файл"));
    EXPECT_EQ(storedLang(), QString::fromLatin1(c.lang));

    // The next click checks it again and applies the table.
    press(c.key);
    EXPECT_EQ(frm_main->English1->isChecked(), c.texts == Lang::English);
    EXPECT_EQ(frm_main->N20->isChecked(), c.texts == Lang::Russian);
    expectTexts(c.texts);
}

INSTANTIATE_TEST_SUITE_P(BothItems, LanguageReclick,
                         ::testing::Values(Reclick{"Russian", "ru", Qt::Key_R, Lang::Russian},
                                           Reclick{"English", "en", Qt::Key_E, Lang::English}),
                         [](const auto& info) { return std::string(info.param.name); });

// Any stored value other than "ru" and "en" means English, without the
// locked layout's caption and hints of the activation.
struct OtherValue {
    const char* name;
    const char* lang;
};

class LanguageOtherValue : public Language, public ::testing::WithParamInterface<OtherValue> {};

TEST_P(LanguageOtherValue, ChecksEnglishAtCreationAndAppliesIt) {
    seedFirstRunSettings();
    setString("Lang", GetParam().lang);
    create();
    EXPECT_TRUE(frm_main->English1->isChecked());
    EXPECT_FALSE(frm_main->N20->isChecked());
    start();
    EXPECT_TRUE(frm_main->English1->isChecked());
    EXPECT_FALSE(frm_main->N20->isChecked());
    expectTexts(Lang::English);
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Korvalind"));
    EXPECT_EQ(storedLang(), QString::fromUtf8(GetParam().lang)); // start-up writes nothing
    EXPECT_TRUE(shownErrors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Values, LanguageOtherValue,
                         ::testing::Values(OtherValue{"UpperCase", "EN"}, OtherValue{"Empty", ""},
                                           OtherValue{"AnotherCode", "de"},
                                           OtherValue{"RussianUpperCase", "RU"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Language, MissingLangMeansEnglish) {
    seedFirstRunSettings();
    deleteValue("Lang");
    start();
    EXPECT_TRUE(frm_main->English1->isChecked());
    expectTexts(Lang::English);
    EXPECT_TRUE(shownErrors().isEmpty());
}

// The locked layout's caption follows "ru" and "en" only; another value keeps
// the window's caption as it was.
TEST_F(Language, LockedCaptionByStoredValue) {
    const struct {
        const char* lang;
        const char* caption;
    } cases[] = {{"en", "Enter password"}, {"ru", "Введите пароль"}, {"EN", "Korvalind"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        seedFirstRunSettings();
        setInteger("Lock", 1);
        setString("Lang", c.lang);
        start();
        EXPECT_EQ(frm_main->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(frm_main->lb_passw->text(), c.lang == std::string("ru")
                                                  ? QStringLiteral("Пароль ->>")
                                                  : QStringLiteral("Password ->>"));
        kv::destroyWindowSet();
    }
}

// The texts switch before the store is written: a failed write leaves them switched.
TEST_F(Language, AFailedWriteLeavesTheTextsSwitched) {
    seedFirstRunSettings();
    start();
    const QByteArray hive = kvtest::readBytes(kv::platform::hivePath());
    QFile::remove(kv::platform::hivePath());
    QDir().mkpath(kv::platform::hivePath());
    pressEnglish();
    EXPECT_EQ(shownErrors(), QStringList{QStringLiteral("Failed to set data for 'Lang'")});
    EXPECT_TRUE(frm_main->English1->isChecked());
    expectTexts(Lang::English);
    QDir().rmdir(kv::platform::hivePath());
    kvtest::writeBytes(kv::platform::hivePath(), hive);
    EXPECT_EQ(storedLang(), QStringLiteral("ru"));
}

namespace {

// Runs the steps once a modal window of type W runs its loop (a box inside a
// dialog's own loop, too).
template <class W> void whenModalOfType(std::function<void(W*)> steps) {
    kvtest::AppFixture::whenModalIs(
        [](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
        [steps = std::move(steps)](QWidget* w) { steps(qobject_cast<W*>(w)); });
}

QStringList buttonTexts(QWidget* w) {
    QStringList out;
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            out << b->text();
    out.sort();
    return out;
}

struct QtDialogTexts {
    QStringList dialogButtons;
    QString lookIn, fileName;
    QString question;
    QStringList questionButtons;
};

} // namespace

// Qt's own file dialog and its overwrite question speak the interface
// language: New (Ctrl+N) on an existing file, the question answered No, the
// dialog cancelled. The language items switch them with the windows' texts.
TEST_F(Language, TheFileDialogAndItsQuestionSpeakTheInterfaceLanguage) {
    const QString existing = files.write(QStringLiteral("creds.txt"), "a=1\r\n");
    const auto newOnExisting = [&] {
        kvtest::dialogs::setScripted(false);
        QtDialogTexts seen;
        whenModalOfType<QFileDialog>([&](QFileDialog* dlg) {
            seen.dialogButtons = buttonTexts(dlg);
            seen.lookIn = dlg->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
            seen.fileName = dlg->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
            whenModalOfType<QMessageBox>([&](QMessageBox* box) {
                seen.question = box->text();
                seen.questionButtons = buttonTexts(box);
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            });
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(existing);
            QTest::keyClick(name, Qt::Key_Return);
            dlg->reject();
        });
        frm_main->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
        QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
        kvtest::dialogs::setScripted(true);
        return seen;
    };
    const QtDialogTexts russian{{"&Сохранить", "Отмена"},
                                "Перейти к:",
                                "&Имя файла:",
                                existing.section(u'/', -1) + " уже существует.\nЗаменить его?",
                                {"&Да", "&Нет"}};
    const QtDialogTexts english{{"&Save", "Cancel"},
                                "Look in:",
                                "File &name:",
                                existing.section(u'/', -1) +
                                    " already exists.\nDo you want to replace it?",
                                {"&No", "&Yes"}};
    const auto expectTexts = [](const QtDialogTexts& got, const QtDialogTexts& want) {
        EXPECT_EQ(got.dialogButtons, want.dialogButtons);
        EXPECT_EQ(got.lookIn, want.lookIn);
        EXPECT_EQ(got.fileName, want.fileName);
        EXPECT_EQ(got.question, want.question);
        EXPECT_EQ(got.questionButtons, want.questionButtons);
    };

    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        seedFirstRunSettings();
        setString("Lang", lang);
        start();
        expectTexts(newOnExisting(), lang == std::string("ru") ? russian : english);
        EXPECT_EQ(kvtest::readBytes(existing), QByteArray("a=1\r\n")); // No: not emptied
        kv::destroyWindowSet();
    }

    // Switched by the language items, in both directions.
    seedFirstRunSettings();
    start();
    pressEnglish();
    expectTexts(newOnExisting(), english);
    pressRussian();
    expectTexts(newOnExisting(), russian);
}

namespace {
QString accessibleName(QWidget* w) {
    const kvtest::ShownForAMoment shown(w);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}
} // namespace

// Assistive tools read each box by its label (or, without one, by its window's
// caption) and each picture button of the bar by its hint, in either language.
TEST_F(Language, BoxesAndBarButtonsHaveAccessibleNames) {
    seedFirstRunSettings();
    start();
    struct Named {
        QWidget* control;
        const char* english;
        const char* russian;
    };
    const Named named[] = {
        {frm_add->cmb_section, "Section", "Секция"},
        {frm_add->ed_name, "Login", "Имя"},
        {frm_add->ed_pass, "Password", "Пароль"},
        {frm_main->ed_passw, "Password ->>", "Пароль ->>"},
        {frm_addsec->ed_addsec, "Add section", "Добавить секцию"},
        {frm_setpass->ed_pass, "Set password", "Задать пароль"},
        // Named after what they do; three of their hints name another's command.
        {frm_main->SpeedButton1, "New file", "Новый файл"},
        {frm_main->SpeedButton2, "Open file", "Открыть файл"},
        {frm_main->SpeedButton3, "Edit file", "Редактировать файл"},
        {frm_main->SpeedButton4, "Add record", "Добавить запись"},
        {frm_main->SpeedButton5, "Exit", "Выход"},
    };
    for (const bool english : {false, true}) {
        if (english)
            pressEnglish();
        for (const Named& n : named)
            EXPECT_EQ(accessibleName(n.control), QString::fromUtf8(english ? n.english : n.russian))
                << n.control->objectName().toStdString();
    }
}
