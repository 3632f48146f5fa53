#pragma once
// The main window's list and the credential file it shows: filled from the
// file whole or line by line, and following the file when another program
// changes it.
#include "base/Steps.h"
#include "core/LineStore.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <memory>

namespace kv::ui {
class NameValueGrid;
}
namespace kv::platform {
class FileWatch;
}

namespace kv {

class CredentialList : public QObject {
    Q_OBJECT
public:
    CredentialList(ui::NameValueGrid* list, QObject* parent);
    ~CredentialList() override; // waits for a reload that runs

    // The file is read first, so a failure leaves the list as it was; the old
    // lines go before the new ones are split, so only one list is ever held.
    // Every line, empty ones too.
    void loadWhole(const QString& path);
    // Without empty lines, as the start-up reload reads them.
    void reloadLines(const QString& path);
    // The file the list is to show, not there to be read yet (missing at
    // start): shown once another program makes it.
    void followWhenThere(const QString& path);

private:
    // What a reload behind the window read: the lines, or why it could not.
    struct Read {
        QString path;
        quint64 loads = 0; // the loads asked for when it began
        std::shared_ptr<LineStore> lines;
        Steps failure; // why it could not, thrown where it is told
    };
    void follow(const QString& path);
    void startReading();
    void takeRead();
    void show(LineStore lines);
    void cannotShow(const Read& read);

    ui::NameValueGrid* list_;
    platform::FileWatch* watch_;
    QThreadPool pool_;
    QFutureWatcher<Read> reading_;
    quint64 loads_ = 0;    // the loads that the program itself made
    bool running_ = false; // a reload runs behind the window
    bool again_ = false;   // the file changed again while it ran
    bool told_ = false;    // the file cannot be shown, and that was said
};

} // namespace kv
