#pragma once
// A field's caption with its mnemonic underlined, as the layout marks it
// with "&", yet inert: the label holds the caption without the marks, so it
// grabs no key even when it is linked to its field, and only its painting
// draws the underline. Plain text, laid out once by the font's metrics: rich
// text would be laid out again at every size query and paint.

#include <QLabel>
#include <string_view>

namespace snmpcfg {

class CaptionLabel : public QLabel {
public:
    // `caption` marks its mnemonic with "&"; "&&" stands for one "&".
    CaptionLabel(std::string_view caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString marked_;
};

}  // namespace snmpcfg
