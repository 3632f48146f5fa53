#pragma once
// The main window's list and the credential file it shows: filled from the
// file whole or line by line, and following the file when another program
// changes it.
#include <QObject>
#include <QString>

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

    // The file is read first, so a failure leaves the list as it was; the old
    // lines go before the new ones are split, so only one list is ever held.
    // Every line, empty ones too.
    void loadWhole(const QString& path);
    // Without empty lines, as the start-up reload reads them.
    void reloadLines(const QString& path);

private:
    void follow(const QString& path);

    ui::NameValueGrid* list_;
    platform::FileWatch* watch_;
};

} // namespace kv
