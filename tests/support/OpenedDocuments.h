#pragma once
// The addresses the program hands to the desktop, caught where the desktop's
// handler would take them (web, mail and file addresses): nothing is opened.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace kvtest {

class OpenedDocuments : public QObject {
    Q_OBJECT
public:
    explicit OpenedDocuments(std::function<void(const QString&)> opened);
    ~OpenedDocuments() override;

public slots:
    void open(const QUrl& url);

private:
    std::function<void(const QString&)> opened_;
};

} // namespace kvtest
