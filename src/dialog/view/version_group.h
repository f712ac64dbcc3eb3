#pragma once
// The radio group of the protocol version: a titled frame holding a row of
// choices. Its title's mnemonic moves the focus to the selected choice.

#include <QGroupBox>
#include <QRadioButton>
#include <functional>
#include <vector>

namespace snmpcfg {

class VersionGroup : public QGroupBox {
    Q_OBJECT

public:
    VersionGroup(const QString& title, QWidget* parent);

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

private:
    bool ChoiceMnemonic(QObject* watched, const QEvent& event);

    std::vector<QRadioButton*> choices_;
};

}  // namespace snmpcfg
