#pragma once
// The open-file and save-file dialogs (the counterparts of TOpenDialog and
// TSaveDialog). Filters use the "description|pattern|description|pattern" form.
#include <QString>
#include <QStringList>
#include <functional>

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

    // Asks for a file; true when one was chosen (then fileName holds it).
    bool execute(QWidget* parent);
    // The dialog itself, shown to the user.
    bool show(QWidget* parent);
    Kind kind() const { return kind_; }

    // While one is set, execute() hands the dialog to it in place of showing
    // it: it may set fileName and answer (true: chosen), or show() it after all.
    // An empty one shows every dialog again.
    static void setCatcher(std::function<bool(FileDialog&, QWidget*)> catcher);

    // "desc|pattern|..." as Qt name filters "desc (patterns)"; "*.*" becomes "*"
    // so that it also matches names without a dot, ";" between patterns a blank.
    static QStringList nameFilters(const QString& filter);

private:
    bool run(QWidget* parent);

    Kind kind_;
};

} // namespace kv::ui
