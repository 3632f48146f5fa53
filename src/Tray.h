#pragma once
// The main window's icon in the notification area: the icon record (the
// program's icon, its title as the tip, the mouse messages for the window),
// the icon's menu, minimising into it and showing the window from it.
#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QTimer;
class QWidget;
namespace kv::platform {
struct NotifyIconData;
}

namespace kv {

class Tray : public QObject {
    Q_OBJECT
public:
    // The record is the window's own; the menu is made here. Minimising
    // never minimises the window: onMinimised is called instead, just after.
    Tray(QWidget* window, platform::NotifyIconData& record, std::function<void()> onMinimised);

    QMenu* menu = nullptr;      // the icon's right-click menu
    QAction* addItem = nullptr; // Add record / Добавить
    QAction* showItem = nullptr;
    QAction* separator = nullptr;
    QAction* exitItem = nullptr; // the default item

    // The taskbar style and the record; the icon's mouse messages go to onMessage.
    void setUp(std::function<void(int mouseMessage)> onMessage);
    // Minimised, the window hides behind the icon, once the tray shows it;
    // without a notification area, or when the tray does not take the icon,
    // it comes back.
    void hideWindow();
    // A double click shows the window, a right press opens the menu.
    void mouseMessage(int message);
    // The one way back, for the icon, its menu and a second start: the window
    // comes back from every state (hidden behind the icon, iconified, shaded,
    // on another workspace), with a modal window still in front of it; the
    // icon goes once the window is shown.
    void showWindow();
    void bringForward() { showWindow(); }
    void removeIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // What the window is waiting for: the tray to show the icon before it
    // hides, the window manager to show it before the icon goes, or, hidden,
    // the tray to go away.
    enum class Wait { Nothing, IconShown, WindowShown, TrayGone };
    void follow(Wait what);
    void step();

    QWidget* window_;
    std::function<void()> onMinimised_;
    platform::NotifyIconData& record_;
    QTimer* timer_ = nullptr;
    Wait waiting_ = Wait::Nothing;
    int steps_ = 0;
    bool reIconified_ = false;
};

} // namespace kv
