#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tessel {

class KJSWebDialog;

// Opens the pages' web dialogs, keeps track of the open ones and remembers the one it hid last.
// It owns no dialog: each belongs to the host's main window and deletes itself when closed.
class KJSApiWebDialogHandler : public QObject
{
    Q_OBJECT

public:
    static KJSApiWebDialogHandler* instance();

    // The most dialogs open at once, hidden ones included: each holds a native window and a
    // browser view, and a page calling in a loop would otherwise take the host's memory.
    static constexpr int maxOpenDialogs = 16;

    // Width and height are device pixels. Answers the dialog it showed, or null when
    // maxOpenDialogs are open.
    KJSWebDialog* showDialog(const QString& url, const QString& title, int width, int height,
                             bool modal);
    // Hides the active window when it is one of this handler's dialogs.
    void hideDialog();
    // Shows the dialog hidden last again, while it exists.
    void reshowDialog();

    QList<KJSWebDialog*> dialogs() const { return m_dialogs.values(); }
    QWidget* hiddenDialog() const { return m_hiddenDialog.data(); }

private slots:
    void onClose();

private:
    KJSApiWebDialogHandler();
    ~KJSApiWebDialogHandler() override;

    bool isOpenDialog(QObject* object) const;

    QMap<QObject*, KJSWebDialog*> m_dialogs;
    // Guarded: a later dialog that reuses a closed one's address is never taken for it.
    QPointer<QWidget> m_hiddenDialog;
};

} // namespace tessel
