#pragma once

#include <QWidget>

class QDockWidget;
class QLabel;
class QToolButton;

// The task pane dock's title bar in sx: its title and float and close buttons whose glyphs
// follow the skin and --scale (the style's own dock buttons stay at about ten pixels). Drags on
// the bar move the dock as on the style's own bar.
class SxDockTitleBar final : public QWidget
{
    Q_OBJECT

public:
    explicit SxDockTitleBar(QDockWidget* dock);

    // Picks the glyphs of the light or dark skin.
    void setDark(bool dark);

private:
    void followFeatures();

    QDockWidget* m_dock;
    QLabel* m_title;
    QToolButton* m_float;
    QToolButton* m_close;
};
