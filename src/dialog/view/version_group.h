#pragma once
// The radio group of the protocol version: a titled frame holding a row of
// choices. Its title's mnemonic moves the focus to the selected choice.
//
// A screen reader says a choice's caption as the choice's label and, when
// the focus comes in from outside, the group around it once more. So the
// choices stand in an unpainted holder named as the group: a group whose one
// child bears its own name says nothing, and the holder is a filler. Each
// choice is labelled by the group, as Qt labels what a group box holds.

#include <QGroupBox>
#include <QRadioButton>
#include <functional>
#include <vector>

namespace snmpcfg {

class VersionGroup : public QGroupBox {
    Q_OBJECT

public:
    // `caption` is the title as it is read, without the mnemonic's mark.
    VersionGroup(const QString& title, const QString& caption, QWidget* parent);

    QRadioButton* AddChoice(const QString& caption, const QRect& place);

    // Shows `index` as selected (-1: none) without reporting it as the user's.
    void ShowSelected(int index);
    // The choice that takes the focus for the group: the selected one, or the
    // first when none is.
    QRadioButton* FocusChoice() const;

    // The user clicked a choice, or moved onto it with a key.
    std::function<void(int index)> OnUserSelect;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool ChoiceMnemonic(QObject* watched, const QEvent& event);

    QWidget* holder_;
    std::vector<QRadioButton*> choices_;
};

}  // namespace snmpcfg
