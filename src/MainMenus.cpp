/*
 * Completes the generated form's menus and buttons in one pass, so the controls must exist before
 * dressMainMenus is called. It inserts separators, puts icons and a font on existing items, then
 * builds actions from the language table. The separator pointers go back to the caller; a second
 * call would add separators and language items again.
 */
#include "MainMenus.h"

#include "base/Languages.h"
#include "toolkit/ImageList.h"

#include <QActionGroup>
#include <utility>

namespace kv {

namespace {
// The menu owns the new separator, so the returned pointer is valid no longer than the menu.
QAction* separatorBefore(QMenu* menu, QAction* item, const char* name) {
    QAction* separator = menu->insertSeparator(item);
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}
} // namespace

MenuSeparators dressMainMenus(QWidget* window, Ui::Tfrm_main& c) {
    const MenuSeparators separators{separatorBefore(c.N1, c.N7, "N6"),
                                    separatorBefore(c.N1, c.N9, "N8"),
                                    separatorBefore(c.N22, c.N24, "N25")};

    // A submenu appears in its parent through its menuAction(), which therefore takes the picture.
    const std::pair<QAction*, int> pictures[] = {
        {c.N3, ui::kImgNew},
        {c.N2, ui::kImgOpen},
        {c.N15->menuAction(), ui::kImgWindow},
        {c.N13, ui::kImgAbout},
        {c.N14, ui::kImgAdd},
        {c.N9, ui::kImgExit},
        {c.N7, ui::kImgEdit},
        {c.N12, ui::kImgTree},
        {c.N19->menuAction(), ui::kImgGlobe},
        {c.N22->menuAction(), ui::kImgKey},
    };
    for (const auto& [item, index] : pictures)
        item->setIcon(ui::imageListIcon(index));
    c.SpeedButton2->setIcon(ui::imageListIcon(ui::kImgOpen));
    c.SpeedButton1->setIcon(ui::imageListIcon(ui::kImgNew));
    c.SpeedButton4->setIcon(ui::imageListIcon(ui::kImgAdd));
    c.SpeedButton3->setIcon(ui::imageListIcon(ui::kImgEdit));
    c.SpeedButton5->setIcon(ui::exitButtonIcon());
    QFont bold = c.N9->font();
    bold.setBold(true);
    c.N9->setFont(bold);

    // One radio item a language, in the table's order; their captions never change.
    auto* group = new QActionGroup(window);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const LanguageRow& lang : languages()) {
        auto* item = new QAction(QString::fromUtf8(lang.caption), window);
        item->setObjectName(QString::fromLatin1(lang.menuItem));
        item->setCheckable(true);
        item->setShortcut(QKeySequence(QString::fromLatin1(lang.shortcut)));
        group->addAction(item);
        // The group only handles the exclusive check; this call makes the item visible, while the
        // window, its parent, owns it.
        c.N19->addAction(item);
    }
    return separators;
}

} // namespace kv
