#include "dialog/view/config_window.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "dialog/config_layout.h"
#include "dialog/view/accessible_role.h"
#include "dialog/view/announcer.h"
#include "dialog/view/form_bindings.h"
#include "dialog/view/layout_widgets.h"
#include "dialog/view/message_boxes.h"
#include "dialog/view/screen_reader_keys.h"
#include "dialog/view/tab_order.h"
#include "dialog/view/view_text.h"

namespace snmpcfg {

namespace {

// A fixed dialog frame: title bar with the system menu and the close box only.
constexpr Qt::WindowFlags kFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A sans font whose captions fit the places that the layout gives them: the
// condensed face at the layout's 11-pixel character height, else the plain
// face a pixel smaller.
QFont DialogFont() {
    // The installed families are listed, not matched: a match would ask
    // fontconfig to resolve the name as an alias, which costs more than the
    // whole list.
    const QString condensedFace = QStringLiteral("DejaVu Sans Condensed");
    const bool condensed = QFontDatabase::families().contains(condensedFace, Qt::CaseInsensitive);
    QFont font(condensed ? condensedFace : QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(condensed ? 11 : 10);
    return font;
}

}  // namespace

ConfigWindow::ConfigWindow(DeviceSettings& settings, const StartupSwitches& switches,
                           const Clock& clock)
    : QWidget(nullptr, kFrame),
      widgets_(std::make_unique<LayoutWidgets>()),
      form_(
          std::make_unique<TConfigForm>(settings, switches, static_cast<FormHost&>(*this), clock)) {
    SetAccessibleRole(*this, QAccessible::Window);  // the frame that a screen reader speaks in
    setFont(DialogFont());
    setFixedSize(layout::kClientWidth, layout::kClientHeight);
    *widgets_ = BuildLayoutWidgets(*this);
    announcer_ = std::make_unique<Announcer>(*this);
    ConnectEdits();
    ConnectLists();
    ConnectButtons();
    ConnectKeys();
    Run([this] { form_->FormCreate(*form_); });
    SetInitialFocus();
    Center();
}

ConfigWindow::~ConfigWindow() = default;

TConfigForm& ConfigWindow::Form() { return *form_; }

void ConfigWindow::Run(const std::function<void()>& handler) {
    ++running_;
    try {
        handler();
    } catch (const std::exception& failure) {
        ShowErrorBox(failure.what());
    }
    --running_;
    if (running_ > 0) return;
    SyncFromModel();
    if (closeAsked_) {
        closeAsked_ = false;
        close();
    }
}

void ConfigWindow::ShowMessage(const std::string& text, const std::string& reason) {
    // Before the window is shown the box stands alone, centred on the screen.
    ShowDialogMessage(isVisible() ? this : nullptr, text, reason);
}

void ConfigWindow::CloseDialog() {
    if (running_ > 0) {
        closeAsked_ = true;  // once the running handler has returned
    } else {
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

bool ConfigWindow::focusNextPrevChild(bool next) {
    const int target = NextTabStop(TabStopsEnabled(), TabStopOf(focusWidget()), next);
    if (target < 0) return false;
    FocusTabStop(target, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

std::vector<bool> ConfigWindow::TabStopsEnabled() const {
    std::vector<bool> enabled;
    for (const QWidget* stop : widgets_->tabStops) enabled.push_back(stop->isEnabled());
    return enabled;
}

int ConfigWindow::TabStopOf(QWidget* widget) const {
    const auto& stops = widgets_->tabStops;
    for (; widget != nullptr && widget != this; widget = widget->parentWidget()) {
        const auto found = std::ranges::find(stops, widget);
        if (found != stops.end()) return static_cast<int>(found - stops.begin());
    }
    return -1;
}

void ConfigWindow::FocusTabStop(int stop, Qt::FocusReason reason) {
    QWidget* widget = widgets_->tabStops[static_cast<std::size_t>(stop)];
    if (widget == widgets_->version) widget = widgets_->version->FocusChoice();
    widget->setFocus(reason);
}

void ConfigWindow::SetInitialFocus() {
    const int first = NextTabStop(TabStopsEnabled(), -1, true);
    if (first < 0) return;
    FocusTabStop(first, Qt::TabFocusReason);
    // The window is not active yet, so the box sees no focus change of its own.
    QWidget* focused = widgets_->tabStops[static_cast<std::size_t>(first)];
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) edit->selectAll();
    if (auto* list = qobject_cast<QComboBox*>(focused); list && list->lineEdit()) {
        list->lineEdit()->selectAll();
    }
}

void ConfigWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A window manager frames the window only after it is shown, and the
    // window was centred before by its own size. Once the frame is known it
    // is centred again, frame included; later moves are the person's.
    if (!centredInFrame_ && frameGeometry().size() != size()) {
        centredInFrame_ = true;
        Center();
    }
}

void ConfigWindow::Center() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect desktop = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(desktop.x() + std::max(0, (desktop.width() - outer.width()) / 2),
         desktop.y() + std::max(0, (desktop.height() - outer.height()) / 2));
}

}  // namespace snmpcfg
