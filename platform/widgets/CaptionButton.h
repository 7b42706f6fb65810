#pragma once
// The small flat buttons of caption bars (close, pushpin): glyphs drawn in the caption's text
// colour, so they follow the palette of every look without icon files.

#include <QToolButton>

namespace kit {

class CaptionButton : public QToolButton {
    Q_OBJECT
public:
    enum class Glyph {
        Close,
        PinDown, // pinned: the pane stays docked; a click hides it at its edge
        PinUp    // unpinned: the pane slides in and out; a click docks it again
    };

    explicit CaptionButton(Glyph glyph, QWidget* parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateToolTip();
    Glyph m_glyph;
};

} // namespace kit
