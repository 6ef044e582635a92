/*
 * Builds the help window by hand at fixed coordinates: the banner at the upper left, the text list
 * below it and a column of buttons along the right edge. The window loads no topic itself. It
 * emits opened when the program shows it and topic_requested when a topic button is clicked, and
 * the connected code answers through set_lines. The captions come from a table held by reference,
 * so apply_texts has to run again after that table changes.
 */
#include "lang/help_window.h"

#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/caption_text.h"
#include "common/sharp_pictures.h"
#include "common/texts.h"
#include "common/window_frame.h"

namespace vr::lang {
namespace {

// Client area; the panels' heights follow it at every showing.
constexpr QSize kClientSize(681, 435);
// These sizes fit together: the text panel starts at y 177, right under the banner, and 529 + 152
// gives the client width of 681.
constexpr QSize kBanner(529, 177);
constexpr int kTextWidth = 529;
constexpr int kButtonPanelLeft = 529, kButtonPanelWidth = 152;
constexpr int kButtonLeft = 3, kButtonWidth = 146, kButtonHeight = 28;
// Buttons 28 high at a step of 34 leave gaps of 6. The close button ends at 398 + 28 = 426, which
// is 9 above the bottom of the 435 client height, and does not move when the window is taller.
constexpr int kTopicTops[3] = {10, 44, 78};
constexpr int kCloseTop = 398;
// One font for every button of the panel, sized so the texts fit it.
constexpr int kTextPixels = 13, kRowPixels = 16, kButtonPixels = 11;

// The four arrays and kTopicTops run in parallel: index k describes the same button in all of
// them, so a topic is moved in all of them together.
const char* const kTopicFiles[3] = {"About.txt", "Interface.txt", "Options.txt"};
const char* const kTopicNames[3] = {"HelpTopic1", "HelpTopic2", "HelpTopic3"};
constexpr T kTopicTexts[3] = {T::PurposeTopic, T::InterfaceTopic, T::SettingsTopic};
constexpr T kTopicHints[3] = {T::PurposeTopicHint, T::InterfaceTopicHint, T::SettingsTopicHint};

void draw_banner(QPainter& p) {
  QLinearGradient sky(0, 0, kBanner.width(), kBanner.height());
  sky.setColorAt(0, QColor(18, 42, 88));
  sky.setColorAt(1, QColor(64, 120, 180));
  p.fillRect(QRect(QPoint(0, 0), kBanner), sky);
  // A page and its copy.
  for (int k = 0; k < 2; ++k) {
    // The second page lies 36 right of and 24 below the first, from (64, 52), and is drawn last so
    // that it covers part of it.
    const QRectF page(28 + k * 36, 28 + k * 24, 84, 108);
    p.setPen(QPen(QColor(20, 20, 40), 2));
    p.setBrush(k ? QColor(255, 247, 234) : QColor(250, 250, 245));
    p.drawRoundedRect(page, 4, 4);
    p.setPen(QPen(QColor(120, 130, 150), 2));
    for (int line = 0; line < 5; ++line) {
      // The last of the five lines falls at 22 + 4 * 16 = 86 below the page top, inside the height
      // of 108.
      const double y = page.top() + 22 + line * 16;
      p.drawLine(QPointF(page.left() + 12, y), QPointF(page.right() - 12, y));
    }
  }
  QFont title("DejaVu Sans");
  title.setBold(true);
  title.setPixelSize(40);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(180, 50, 330, 50), Qt::AlignLeft | Qt::AlignVCenter, "Vantorel");
  QFont version("DejaVu Sans");
  version.setPixelSize(15);
  p.setFont(version);
  p.setPen(QColor(220, 230, 245));
  p.drawText(QRect(182, 100, 330, 24), Qt::AlignLeft | Qt::AlignVCenter, "5.1 - Final Version");
}

QFont text_font() {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  // The list replaces the family given to the constructor; a later name serves where the earlier
  // ones are not installed.
  font.setFamilies({"Courier New", "DejaVu Sans Mono", "Liberation Mono", "Monospace"});
  font.setPixelSize(kTextPixels);
  return font;
}

}  // namespace

// The table must outlive the window, which keeps a reference to it. The widgets are children of
// the window or of its panels and are deleted with it.
HelpWindow::HelpWindow(const vr::Texts& texts, HoverHints::StatusSetter set_status, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      texts_(texts),
      hints_(std::move(set_status)) {
  setObjectName("HelpWindow");
  resize(kClientSize);

  auto* banner_panel = new QWidget(this);
  banner_panel->setObjectName("HelpBannerPanel");
  banner_panel->setGeometry(0, 0, kBanner.width(), kBanner.height());
  banner_panel->setAutoFillBackground(true);
  QPalette banner_palette = banner_panel->palette();
  // Auto-fill paints with the Window colour, so the Base colour is put in that role to give the
  // panel the background of a text field.
  banner_palette.setColor(QPalette::Window, banner_palette.color(QPalette::Base));
  banner_panel->setPalette(banner_palette);
  banner_ = new QLabel(banner_panel);
  banner_->setObjectName("HelpBanner");
  banner_->setGeometry(banner_panel->rect());
  banner_->setPixmap(drawn_picture(kBanner, pixel_ratio(this), draw_banner));

  text_panel_ = new QWidget(this);
  text_panel_->setObjectName("HelpTextPanel");
  text_list_ = new QListWidget(text_panel_);
  text_list_->setObjectName("HelpText");
  text_list_->setFrameShape(QFrame::NoFrame);
  text_list_->setFont(text_font());
  // The list may then measure one row and use the result for the rest; this holds because the
  // style sheet gives the rows one fixed height.
  text_list_->setUniformItemSizes(true);
  text_list_->setStyleSheet(QString("QListWidget::item { height: %1px; }").arg(kRowPixels));
  auto* text_layout = new QVBoxLayout(text_panel_);
  text_layout->setContentsMargins(0, 0, 0, 0);
  text_layout->addWidget(text_list_);

  button_panel_ = new QWidget(this);
  button_panel_->setObjectName("HelpButtonPanel");
  button_panel_->setAutoFillBackground(true);
  QPalette panel_palette = button_panel_->palette();
  panel_palette.setColor(QPalette::Window, panel_palette.color(QPalette::ToolTipBase));
  button_panel_->setPalette(panel_palette);
  // The four buttons alike: one font, one height, one padding.
  const auto panel_button = [this](const char* name, int top) {
    auto* button = new QPushButton(button_panel_);
    button->setObjectName(name);
    button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
    // Push buttons in a QDialog are auto-default otherwise, and Enter would then press one of
    // them.
    button->setAutoDefault(false);
    button->setStyleSheet("padding: 0px 2px;");
    QFont font = button->font();
    font.setPixelSize(kButtonPixels);
    button->setFont(font);
    return button;
  };
  for (int k = 0; k < 3; ++k) {
    topics_[k] = panel_button(kTopicNames[k], kTopicTops[k]);
    // The name is captured by value, since the click comes long after the loop variable is gone.
    const QString topic = kTopicFiles[k];
    connect(topics_[k], &QPushButton::clicked, this, [this, topic] { emit topic_requested(topic); });
    hints_.add_text(topics_[k], texts_, kTopicHints[k]);
  }
  close_ = panel_button("HelpClose", kCloseTop);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  hints_.add_text(close_, texts_, T::CloseHelpHint);
  for (QWidget* neutral : std::initializer_list<QWidget*>{banner_panel, banner_, text_list_, button_panel_}) {
    hints_.add_neutral(neutral);
  }

  // Runs after the buttons are made, because it sets their texts through topics_ and close_.
  apply_texts();
  center_on_screen(*this);
}

void HelpWindow::apply_texts() {
  // One of the two texts is enough to go on; a text that is missing by itself is then set as an
  // empty caption.
  if (texts_.text(T::HelpTitle).empty() && texts_.text(T::HelpCloseButton).empty()) return;
  setWindowTitle(QString::fromStdString(texts_.text(T::HelpTitle)));
  for (int k = 0; k < 3; ++k) topics_[k]->setText(caption_text(texts_.text(kTopicTexts[k])));
  close_->setText(caption_text(texts_.text(T::HelpCloseButton)));
}

void HelpWindow::set_lines(const QStringList& lines) {
  // addItems appends, so without the clearing a new topic would follow the old one.
  text_list_->clear();
  text_list_->addItems(lines);
}

QStringList HelpWindow::lines() const {
  QStringList shown;
  for (int row = 0; row < text_list_->count(); ++row) shown << text_list_->item(row)->text();
  return shown;
}

// The panels take their heights from the window's height at the showing; resizing the open
// window leaves them.
void HelpWindow::size_panels() {
  // At the initial height of 435 the text panel gets 435 - 177 = 258 and the button panel the full
  // 435.
  const int height = this->height();
  text_panel_->setGeometry(0, kBanner.height(), kTextWidth, height - kBanner.height());
  button_panel_->setGeometry(kButtonPanelLeft, 0, kButtonPanelWidth, height);
}

void HelpWindow::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window, and must not wipe the topic being read. The list is cleared before opened is emitted,
  // so lines set by a handler stay, and a handler that sets none leaves the list empty.
  if (!event->spontaneous()) {
    text_list_->clear();
    size_panels();
    emit opened();
    close_->setFocus();
  }
  QDialog::showEvent(event);
}

}  // namespace vr::lang
