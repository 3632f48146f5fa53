#pragma once
// The main window's icon in the notification area: the icon record (the
// program's icon, its title as the tip, the mouse messages for the window),
// the icon's menu, minimising into it and showing the window from it.
#include <QObject>
#include <functional>

class QAction;
class QMenu;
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
    // Minimised, the window hides behind the icon; without a notification
    // area it stays shown.
    void hideWindow();
    // A double click shows the window, a right press opens the menu.
    void mouseMessage(int message);
    // The window was hidden minimised. It is shown so first, with all its
    // states (on top, no taskbar button) for the window manager to read, and
    // then restored, which asks the window manager to map it as it should.
    void showWindow();
    // A second start: the window comes forward, from the icon too, with a
    // modal window still in front of it.
    void bringForward();
    void removeIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* window_;
    std::function<void()> onMinimised_;
    platform::NotifyIconData& record_;
};

} // namespace kv
