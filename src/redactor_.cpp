#include "redactor_.h"

#include "WindowTexts.h"
#include "base/Error.h"
#include "core/CredentialFile.h"
#include "settings/Registry.h"
#include "toolkit/Form.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"
#include "toolkit/Placement.h"
#include "toolkit/Prompts.h"

#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace ui = kv::ui;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Wrapping at word boundaries looks ahead for the next blank at every visual
// line, which takes minutes for a long line without one. A text with such a
// line wraps at the edge, character by character, which costs its length.
constexpr qsizetype kLongLine = 4096;

QTextOption::WrapMode wrapFor(const QString& text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) ? 0 : run + 1;
        if (run > kLongLine)
            return QTextOption::WrapAnywhere;
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace

// A dialog frame with a close button only; the main window owns it, so it has
// no taskbar button of its own.
Tfrm_redactor::Tfrm_redactor(QWidget* owner) : QDialog(owner), owner_(owner) {
    setupUi(this);
    mm_red->installEventFilter(this);
    setObjectName(QStringLiteral("frm_redactor"));
    // Esc presses Cancel only while a button has the focus: in the box it does nothing.
    ui::setUpForm(this, {.clientSize = {223, 309},
                         .cancel = btn_cencel,
                         .escOnlyOnButtons = true,
                         .focusAtOpen = mm_red,
                         .onOpen =
                             [this] {
                                 fitOuterWidthOnceFramed();
                                 FormActivate();
                             },
                         // The text belongs to one opening. Let go of it now,
                         // or the next opening lays a long line out again
                         // before its activation empties the box.
                         .onClose = [this] { clearText(); }});
    connectHandlers();
    ui::guarded([this] { FormCreate(); });
    kv::applyOwnAccessibleNames(this, kv::kFirstLanguage);
}

void Tfrm_redactor::retranslate(kv::Language lang) {
    lang_ = lang;
    kv::applyOwnTexts(this, lang);
}

void Tfrm_redactor::connectHandlers() {
    ui::connectGuarded(mm_red, &QPlainTextEdit::textChanged, this, [this] { mm_redChange(); });
    ui::connectGuarded(dlg_open_r, &QPushButton::clicked, this, [this] { dlg_open_rClick(); });
    ui::connectGuarded(btn_close, &QPushButton::clicked, this, [this] { btn_closeClick(); });
    ui::connectGuarded(btn_cencel, &QPushButton::clicked, this, [this] { btn_cencelClick(); });
    // btn_save has no click action: saving is done by OK.
}

void Tfrm_redactor::FormCreate() {
    ui::setOuterWidth(this, ui::outerSize(owner_).width());
    ui::placeAtTopRight(this);
    clearText();
    btn_save->setEnabled(false);
}

void Tfrm_redactor::fitOuterWidthOnceFramed() {
    fitOuterWidth();
    for (int delay : {0, 50, 200})
        QTimer::singleShot(delay, this, [this] { fitOuterWidth(); });
}

// The frames of both windows are known only once they are mapped, so the
// outer width set at creation is made the main window's again then; the
// window keeps to the corner.
void Tfrm_redactor::fitOuterWidth() {
    const int width = ui::outerSize(owner_).width();
    if (!isVisible() || ui::outerSize(this).width() == width)
        return;
    ui::setOuterWidth(this, width);
    ui::moveOuter(this, ui::leftAgainstRightEdge(ui::outerRect(owner_).width()),
                  ui::designedCorner(this).y());
}

void Tfrm_redactor::FormActivate() {
    clearText();
    loadFailure_.clear();
    filePath_ = kv::settings::readAutoLoadPath();
    readPath_ = filePath_;
    readStamp_ = {};
    if (filePath_.isEmpty())
        return;
    try {
        kv::credentials::StampedText read = kv::credentials::readStampedText(filePath_);
        readStamp_ = std::move(read.stamp);
        showText(read.text);
    } catch (const kv::Error& e) {
        loadFailure_ = e.text();
        stampUnread();
        throw;
    }
}

// A file that did not load is not written over unless the user opens another
// text instead: a change after that is one made meanwhile too. One that
// cannot be read at all is never written over.
void Tfrm_redactor::stampUnread() {
    try {
        readStamp_ = kv::credentials::stampOf(filePath_);
    } catch (const kv::Error&) {
        readStamp_ = {};
    }
}

// Emptying the box at an opening is no change of the text.
void Tfrm_redactor::clearText() {
    const QSignalBlocker quiet(mm_red);
    // Emptying a document lays out its old text once more, which for one long
    // line takes long: a fresh document costs nothing.
    const QPointer<QTextDocument> old = mm_red->document();
    auto* fresh = new QTextDocument(mm_red);
    fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
    fresh->setDefaultFont(old->defaultFont());
    mm_red->setDocument(fresh); // deletes the old one when the box owns it
    delete old.data();
    keepBlocks_.reset();
    setShaping(true);
    loaded_.clear();
}

// A key typed in a long line lays the whole line out again, and shaping it is
// half of that. Latin and Cyrillic text looks the same without it; the
// scripts that cannot do without shaping are shaped all the same.
void Tfrm_redactor::setShaping(bool on) {
    QTextDocument* doc = mm_red->document();
    QFont font = doc->defaultFont();
    const auto rest = QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping);
    font.setStyleStrategy(on ? rest : QFont::StyleStrategy(rest | QFont::PreferNoShaping));
    doc->setDefaultFont(font);
}

// A line without a letter (digits, signs) has no direction of its own, and
// looking for one reads the whole line at every repaint: long lines run left
// to right. Set before the text, as a change after it lays out everything.
void Tfrm_redactor::setLeftToRight(bool on) {
    QTextDocument* doc = mm_red->document();
    QTextOption option = doc->defaultTextOption();
    option.setTextDirection(on ? Qt::LeftToRight : Qt::LayoutDirectionAuto);
    doc->setDefaultTextOption(option);
}

// Every repaint of a line draws its layout, and a layout that keeps no cache
// is split into runs and measured anew each time: for a long line that is
// the whole idle cost of the cursor's blink, and of every scroll. The cache
// lives as long as the line's block, typing included.
void Tfrm_redactor::keepLongLinesLaidOut() {
    for (QTextBlock b = mm_red->document()->begin(); b.isValid(); b = b.next())
        if (b.length() > kLongLine)
            b.layout()->setCacheEnabled(true);
}

void Tfrm_redactor::loadText(const QString& path) {
    showText(kv::credentials::readText(path));
}

void Tfrm_redactor::showText(const QString& text) {
    if (text == memoText())
        return;
    {
        // One change event for the whole load, raised below.
        const QSignalBlocker quiet(mm_red);
        const QTextOption::WrapMode wrap = wrapFor(text);
        mm_red->setWordWrapMode(wrap);
        setShaping(wrap != QTextOption::WrapAnywhere);
        setLeftToRight(wrap == QTextOption::WrapAnywhere);
        mm_red->setPlainText(text);
        if (wrap == QTextOption::WrapAnywhere) {
            keepLongLinesLaidOut();
            keepBlocks_.emplace();
        }
        mm_red->document()->setModified(false);
        loaded_ = text;
    }
    emit mm_red->textChanged();
}

// While the box is unedited the loaded text is the answer: the text box would
// turn a paragraph separator (U+2029) of the file into a line break.
QString Tfrm_redactor::memoText() const {
    if (!mm_red->document()->isModified())
        return loaded_;
    return mm_red->document()->toRawText().replace(QChar::ParagraphSeparator, kCrLf);
}

void Tfrm_redactor::mm_redChange() {
    btn_save->setEnabled(true);
}

// The box then holds a text the user chose, so OK may write it.
void Tfrm_redactor::dlg_open_rClick() {
    const std::optional<QString> chosen = chooseFile(this);
    if (!chosen)
        return;
    loadText(*chosen);
    loadFailure_.clear();
}

// Shift+Enter would put a line separator (U+2028) into the text, which the
// file would keep inside one line: every Enter starts a new line.
bool Tfrm_redactor::eventFilter(QObject* watched, QEvent* e) {
    if (watched == mm_red && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() != Qt::NoModifier) {
            mm_red->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// A credential file that did not load at this opening is never overwritten:
// the box does not hold its text. A file that is not there loses nothing.
void Tfrm_redactor::btn_closeClick() {
    filePath_ = kv::settings::readAutoLoadPath();
    if (!loadFailure_.isEmpty() && kv::credentials::exists(filePath_))
        throw kv::Error(loadFailure_);
    if (!replaceAfterAChangeMeanwhile())
        return;
    kv::credentials::replaceText(filePath_, memoText());
    fileChanged(filePath_);
    accept();
}

// Another program (a sync tool, the other copy) may have written the file
// while it was open here: the user chooses which text the file keeps. The
// one not kept is not lost either: the box keeps its text, and a replaced
// file's bytes go to the copies first.
bool Tfrm_redactor::replaceAfterAChangeMeanwhile() {
    kv::credentials::FileStamp now = kv::credentials::stampOf(filePath_);
    if (filePath_ == readPath_ && now == readStamp_)
        return true;
    const QString text = kv::messageText(kv::Message::ChangedMeanwhile,
                                         {filePath_, kv::credentials::copiesFolder()}, lang_);
    const QStringList answers{kv::messageText(kv::Message::ReplaceIt, {}, lang_),
                              kv::messageText(kv::Message::KeepEditing, {}, lang_)};
    if (ui::questionBox(text, answers) != 0)
        return false;
    // Asked once: should the write fail, a further OK replaces what the user
    // has agreed to replace.
    readPath_ = filePath_;
    readStamp_ = std::move(now);
    return true;
}

void Tfrm_redactor::btn_cencelClick() {
    reject();
}
