#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Holds a shown main window's painting back while a new pane's page starts to load. The dock
// that just appeared makes the window repaint all of itself, and the GUI thread doing that is the
// one Chromium's browser side runs on: the page's request and commit would wait behind it. Held,
// the window keeps showing what it showed (its layout and input go on) and repaints once, with
// the page loaded, or after `kLongestMs` at the latest.
class SxWindowHold final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLongestMs = 100;

    // A hold on `window`, owned by it; nullptr when the window is not on screen yet (its first
    // paint is never held back) or is held already.
    static SxWindowHold* hold(QWidget* window);
    ~SxWindowHold() override;

    // Lets the window paint again; the hold then deletes itself.
    void release();

private:
    explicit SxWindowHold(QWidget* window);

    QPointer<QWidget> m_window;
    bool m_released = false;
};
