#pragma once

#include <QLabel>

namespace platform {

// A label of a name or reference that may be longer than the room there is: its text (text()) stays
// whole, what is drawn is cut to the label's width with "...", and the tool tip then shows it all. It
// asks for the room of its whole text, but makes do with a few characters, so a long name never widens
// its window. Plain text only, as platform::plainLabel.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // True while the text is cut.
    bool isElided() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace platform
