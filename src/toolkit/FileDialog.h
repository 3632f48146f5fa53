#pragma once
// The open-file and save-file dialogs (the counterparts of TOpenDialog and
// TSaveDialog). Filters use the "description|pattern|description|pattern" form.
// Tests queue the answers ahead: a file name, or a cancel.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kv::ui {

class FileDialog {
public:
    enum class Kind { Open, Save };
    explicit FileDialog(Kind kind) : kind_(kind) {}

    QString filter;               // as toolkit/Filter.h says
    int filterIndex = 1;          // 1-based, the pair chosen at first
    QString initialDir;           // used while fileName is empty
    QString fileName;             // the full path last chosen; offered next time
    bool overwritePrompt = false; // save: ask before returning an existing file

    // Shows the dialog; true when the user chose a file (then fileName holds it).
    bool execute(QWidget* parent);
    Kind kind() const { return kind_; }

    // Test seam: the next execute() answers with this name (nullopt: cancel)
    // without showing anything. In scripted mode an empty queue means cancel.
    static void queueAnswer(std::optional<QString> fileName);
    static void setScripted(bool on);
    static int executedCount();              // how many times a dialog was run
    static const FileDialog* lastExecuted(); // the dialog run last
    static void clearScript();               // empties the queue and the counters, scripted off

    // "desc|pattern|..." as Qt name filters "desc (patterns)"; "*.*" becomes "*"
    // so that it also matches names without a dot, ";" between patterns a blank.
    static QStringList nameFilters(const QString& filter);

private:
    bool run(QWidget* parent);

    Kind kind_;
};

} // namespace kv::ui
