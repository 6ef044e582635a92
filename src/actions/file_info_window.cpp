/*
 * Shows one file at a time in a fixed-width dialog: its path, size, date and time, with either a
 * picture beside them or a browser under them. The widgets are built once; after that show_file
 * fills the texts, apply_layout switches between two heights, and the content is read through
 * read_capped. The window keeps no list of files: the buttons and the letter keys only emit
 * next_requested and previous_requested, and whoever receives them calls show_file again. The
 * value of layout_ has to be set before place_labels runs, because the captions' left edge depends
 * on it.
 */
#include "actions/file_info_window.h"

#include <QBuffer>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "common/caption_text.h"
#include "common/hover_hints.h"
#include "common/sharp_pictures.h"
#include "common/text.h"
#include "common/window_frame.h"

namespace vr::actions {
namespace {

// Window and areas (left, top, width, height).
constexpr int kWidth = 656;
// The two heights must stay different: apply_layout sees a change of layout by the height, and
// restore recognises the browser layout by it.
constexpr int kPictureModeHeight = 192, kBrowserModeHeight = 399;
constexpr int kTitleTop = 6, kTitleHeight = 24, kTitlePx = 17;
constexpr QRect kPictureFrame(8, 34, 104, 144);
// Leaves 4 pixels on every side: 4 + 96 + 4 = 104 and 4 + 136 + 4 = 144.
constexpr QRect kPictureBox(4, 4, 96, 136);  // inside the frame
constexpr int kCaptionLeftPictureMode = 124, kCaptionLeftBrowserMode = 8;
constexpr int kRightEdge = 648;
constexpr int kPathBoxTop = 34, kPathBoxLines = 2, kPathBoxMargin = 3;
constexpr int kPathBoxWidthPictureMode = 457, kPathBoxWidthBrowserMode = 568;
constexpr int kPathCaptionTop = 36, kSizeTop = 82, kDateTop = 106, kTimeTop = 130, kLabelHeight = 20;
constexpr int kSizeGap = 5, kDateGap = 5, kTimeGap = 4;  // value label after its caption
constexpr int kLabelPx = 13;
// Starts 2 pixels below the time label (130 + 20 = 150) and ends at 359, 8 pixels above the
// buttons, which stand at 399 - 32 = 367.
constexpr QRect kBrowser(0, 152, 656, 207);
constexpr int kButtonWidth = 100, kButtonHeight = 25, kButtonsFromBottom = 32;
// Steps of 108, a button and a gap of 8; the last button ends at 548 + 100 = 648, which is
// kRightEdge.
constexpr int kPreviousLeft = 332, kNextLeft = 440, kCloseLeft = 548;

// What the browser and the picture box read of a file at most.
constexpr std::size_t kDocumentCap = std::size_t{512} * 1024;
// A picture over its cap is refused, as half an image is of no use; a text over its cap is shown
// up to the cut.
constexpr std::size_t kImageCap = std::size_t{32} * 1024 * 1024;

// X keyboard codes of the N and B keys, the same under every layout.
constexpr quint32 kXkbKeyN = 57, kXkbKeyB = 56;

QString qt_text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

int height_of(InfoLayout layout) {
  return layout == InfoLayout::Browser ? kBrowserModeHeight : kPictureModeHeight;
}

// The key that bears the Latin letter, whatever the layout: the Latin key code, the Cyrillic
// letter on that key in the Russian layout, or the X keyboard code.
bool is_letter_key(const QKeyEvent& key, int latin, int cyrillic, quint32 xkb_code) {
  // The scan code counts only on X11 and Wayland, since the same number can mean another key on
  // other platforms.
  if (key.key() == latin || key.key() == cyrillic) return true;
  const QString platform = QGuiApplication::platformName();
  return (platform == "xcb" || platform.startsWith("wayland")) && key.nativeScanCode() == xkb_code;
}

// Text of a text file: UTF-8 when it is valid, else code page 1251. The decoder keeps a torn
// last character of a cut read to itself instead of calling it an error.
QString decode_text(const std::string& bytes) {
  // The error state is known only after the decoding, so the text is decoded first and dropped if
  // it fails. The bytes CF F0, for example, are no valid UTF-8 (F0 cannot continue CF) and are
  // read as code page 1251, "Пр".
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString decoded = utf8(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return decoded;
  return qt_text(text::cp1251_to_utf8(bytes));
}

// The browser reads only local files, each up to a cap, and never through a blocking open.
class CappedBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;

  // Called by Qt for what a page refers to, such as images and style sheets. Relative names are
  // resolved against the base address set in show_in_browser: "a.gif" in /x/page.htm becomes
  // /x/a.gif. A refused or unreadable name gives an empty array.
  QVariant loadResource(int type, const QUrl& name) override {
    const QUrl url = document()->baseUrl().resolved(name);
    if (!url.isLocalFile()) return QByteArray("");
    const auto read = read_capped(url.toLocalFile().toStdString(),
                                  type == QTextDocument::ImageResource ? kImageCap : kDocumentCap);
    if (!read || (type == QTextDocument::ImageResource && read->cut)) return QByteArray("");
    return QByteArray(read->bytes.data(), static_cast<qsizetype>(read->bytes.size()));
  }
};

}  // namespace

// The window keeps a reference to texts and reads it later too, for hints and error messages, so
// texts must outlive the window.
FileInfoWindow::FileInfoWindow(const vr::Texts& texts, StatusSetter set_status, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      texts_(texts),
      set_status_(std::move(set_status)) {
  setObjectName("FileInfoWindow");
  setWindowTitle(text(T::FileInfoTitle));
  setMouseTracking(true);  // a movement over the background clears the status bar
  build();
  add_hints();
  place_labels();
  // Must come before apply_layout, which compares height() with the layout's height and places the
  // title by width(). With the height already right, the buttons stay where build put them.
  setFixedSize(kWidth, kPictureModeHeight);
  apply_layout(InfoLayout::Picture);
  center_on_screen(*this);
}

FileInfoWindow::~FileInfoWindow() = default;

QString FileInfoWindow::text(T n) const { return qt_text(texts_.text(n)); }

// Every widget gets the window, or a child of it, as its parent, so Qt deletes them with it. The
// buttons are placed for the picture layout; apply_layout moves them for the other one.
void FileInfoWindow::build() {
  auto label = [this](const char* name, int px, bool bold) {
    auto* made = new QLabel(this);
    made->setObjectName(name);
    QFont font = made->font();
    font.setPixelSize(px);
    font.setBold(bold);
    made->setFont(font);
    // With the default format a QLabel guesses, and text that looks like markup would be rendered
    // as such.
    made->setTextFormat(Qt::PlainText);
    return made;
  };
  title_ = label("Title", kTitlePx, true);
  title_->setText(text(T::FileInfoHeading));
  path_caption_ = label("PathCaption", kLabelPx, true);
  path_caption_->setText(text(T::InfoPathCaption));
  size_caption_ = label("SizeCaption", kLabelPx, true);
  size_caption_->setText(text(T::InfoSizeCaption));
  date_caption_ = label("DateCaption", kLabelPx, true);
  date_caption_->setText(text(T::InfoDateCaption));
  time_caption_ = label("TimeCaption", kLabelPx, true);
  time_caption_->setText(text(T::InfoTimeCaption));
  size_value_ = label("SizeValue", kLabelPx, false);
  date_value_ = label("DateValue", kLabelPx, false);
  time_value_ = label("TimeValue", kLabelPx, false);

  path_box_ = new QPlainTextEdit(this);
  path_box_->setObjectName("PathBox");
  path_box_->setReadOnly(true);
  path_box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A path often has no spaces to break at, so it may break anywhere; that is why no horizontal
  // scroll bar is needed.
  path_box_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  path_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  path_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont path_font = path_box_->font();
  path_font.setPixelSize(kLabelPx - 1);
  path_box_->setFont(path_font);
  path_box_->document()->setDocumentMargin(kPathBoxMargin);

  picture_frame_ = new QFrame(this);
  picture_frame_->setObjectName("PictureFrame");
  picture_frame_->setFrameShape(QFrame::StyledPanel);
  picture_frame_->setFrameShadow(QFrame::Sunken);
  picture_frame_->setGeometry(kPictureFrame);
  picture_ = new QLabel(picture_frame_);
  picture_->setObjectName("PictureBox");
  picture_->setGeometry(kPictureBox);
  picture_->setAlignment(Qt::AlignCenter);

  browser_ = new CappedBrowser(this);
  browser_->setObjectName("Browser");
  // A click on a link would otherwise replace the shown file with the link's target.
  browser_->setOpenLinks(false);
  browser_->setGeometry(kBrowser);

  auto button = [this](const char* name, T caption, int left) {
    auto* made = new QPushButton(caption_text(text(caption)), this);
    made->setObjectName(name);
    made->setGeometry(left, kPictureModeHeight - kButtonsFromBottom, kButtonWidth, kButtonHeight);
    made->installEventFilter(this);
    return made;
  };
  previous_ = button("PreviousButton", T::PreviousButton, kPreviousLeft);
  previous_->setToolTip(text(T::PreviousTip));
  next_ = button("NextButton", T::NextButton, kNextLeft);
  next_->setToolTip(text(T::NextTip));
  close_ = button("CloseButton", T::InfoCloseButton, kCloseLeft);
  connect(previous_, &QPushButton::clicked, this, &FileInfoWindow::previous_requested);
  connect(next_, &QPushButton::clicked, this, &FileInfoWindow::next_requested);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

void FileInfoWindow::add_hints() {
  hints_ = new HoverHints(set_status_, this);
  // The inner function keeps only the text's number and looks the text up each time it is called.
  auto hint = [this](T n) { return [this, n] { return "  " + text(n); }; };
  hints_->add(close_, hint(T::CloseFileInfoHint));
  hints_->add(next_, hint(T::NextFileHint));
  hints_->add(previous_, hint(T::PreviousFileHint));
  hints_->add(path_box_, [this] {
    // The box shows two lines only, so the tool tip is given the whole path as it stands at that
    // moment.
    path_box_->setToolTip(path_box_->toPlainText());
    return "  " + text(T::InfoPathHint);
  });
  for (QWidget* neutral :
       std::initializer_list<QWidget*>{title_, path_caption_, size_caption_, date_caption_, time_caption_,
                                       size_value_, date_value_, time_value_, picture_frame_, picture_}) {
    // An empty hint, the same text that mouseMoveEvent sends for the background.
    hints_->add(neutral, [] { return QString(); });
  }
}

void FileInfoWindow::place_labels() {
  const auto length = [](const QLabel* label) { return static_cast<std::size_t>(label->text().size()); };
  // The 13 has to agree with the character width that title_left assumes. A title of 20 characters
  // gets 260 pixels.
  const int title_width = 13 * static_cast<int>(length(title_));
  title_->setGeometry(title_left(width(), length(title_)), kTitleTop, title_width, kTitleHeight);

  const int left = layout_ == InfoLayout::Browser ? kCaptionLeftBrowserMode : kCaptionLeftPictureMode;
  const auto place = [&](QLabel* caption, QLabel* value, int top, int gap) {
    caption->setGeometry(left, top, caption_width(length(caption)), kLabelHeight);
    if (!value) return;
    // QRect::right() is left + width - 1, hence the + 1. A caption at 124 that is 54 wide has its
    // right() at 177, so with a gap of 5 the value starts at 183 and is 465 wide. A very long
    // caption leaves a width of 0, not a negative one.
    const int value_left = caption->geometry().right() + 1 + gap;
    value->setGeometry(value_left, top, std::max(kRightEdge - value_left, 0), kLabelHeight);
  };
  place(path_caption_, nullptr, kPathCaptionTop, 0);
  place(size_caption_, size_value_, kSizeTop, kSizeGap);
  place(date_caption_, date_value_, kDateTop, kDateGap);
  place(time_caption_, time_value_, kTimeTop, kTimeGap);
}

// Safe to repeat for the same layout: the window is resized and centred only when the height
// changes, so while files of one layout follow each other it stays where the user moved it.
void FileInfoWindow::apply_layout(InfoLayout layout) {
  const bool changed = height() != height_of(layout);
  layout_ = layout;
  const bool browser = layout == InfoLayout::Browser;
  const int path_width = browser ? kPathBoxWidthBrowserMode : kPathBoxWidthPictureMode;
  // The right edge is fixed and the left one moves: 648 - 457 = 191 beside the picture, 648 - 568
  // = 80 above the browser.
  path_box_->setGeometry(kRightEdge - path_width, kPathBoxTop, path_width, path_box_height());
  picture_frame_->setVisible(!browser);
  browser_->setVisible(browser);
  browser_->setGeometry(browser ? kBrowser : QRect(kBrowser.topLeft(), QSize(0, 0)));
  if (!browser) browser_->clear();
  place_labels();
  if (!changed) return;
  setFixedSize(kWidth, height_of(layout));
  for (QPushButton* button : {previous_, next_, close_}) {
    button->move(button->x(), height() - kButtonsFromBottom);
  }
  center_on_screen(*this);
}

// Exactly two lines show; a longer path scrolls instead of showing a cut third line.
int FileInfoWindow::path_box_height() const {
  // With a frame of 1 and a line spacing of 15 this gives 2 + 3 + 30 + 1 = 36.
  return 2 * path_box_->frameWidth() + kPathBoxMargin +
         kPathBoxLines * path_box_->fontMetrics().lineSpacing() + 1;
}

void FileInfoWindow::restore(const Place& place) {
  // A default Place has height 0, meaning that no position was kept. The move comes last because
  // apply_layout may centre the window.
  if (place.height <= 0) return;
  apply_layout(place.height == kBrowserModeHeight ? InfoLayout::Browser : InfoLayout::Picture);
  move(place.position);
}

std::optional<QString> FileInfoWindow::show_file(const FileInfo& info) {
  const QString path = qt_text(info.path);
  path_box_->setPlainText(path);
  size_value_->setText(qt_text(info.texts.size));
  date_value_->setText(qt_text(info.texts.date));
  time_value_->setText(qt_text(info.texts.time));
  apply_layout(info.display.layout);
  std::optional<QString> error;
  if (info.display.layout == InfoLayout::Browser) {
    show_in_browser(info.path);
  } else {
    error = load_picture(info.display.picture);
  }
  focus_next_button();
  return error;
}

// The picture box is touched only after a successful decoding, so every error return leaves the
// earlier picture in it.
std::optional<QString> FileInfoWindow::load_picture(const std::string& path) {
  const QString shown = qt_text(path);
  const auto read = read_capped(path, kImageCap);
  const auto cannot_load = [&](const QString& reason) {
    return text(T::CannotLoadPicture) + " " + shown + ": " + reason;
  };
  if (!read) return cannot_load(text(T::PictureUnreadable));
  if (read->cut) return cannot_load(text(T::PictureTooLarge));
  QByteArray bytes(read->bytes.data(), static_cast<qsizetype>(read->bytes.size()));
  // The buffer refers to bytes without copying them, so bytes must live until the reader is done.
  // The reader is given no format and finds it from the content, not from the file's name.
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  const QImage image = reader.read();
  if (image.isNull()) return cannot_load(reader.errorString());
  picture_->setPixmap(fitted_picture(image, kPictureBox.size(), pixel_ratio(this), Qt::KeepAspectRatio));
  return std::nullopt;
}

void FileInfoWindow::show_in_browser(const std::string& path) {
  const QUrl url = QUrl::fromLocalFile(qt_text(path));
  // Set before the content, as loadResource resolves names against it.
  browser_->document()->setBaseUrl(url);
  const std::string type = file_type(path);
  if (type == "jpg" || type == "gif") {
    // The image is read later, by loadResource and under its cap. Encoding and escaping keep the
    // name inside the attribute: "a b&c.jpg" becomes "a%20b&amp;c.jpg".
    browser_->setHtml(QString("<img src=\"%1\">").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped()));
    return;
  }
  const auto read = read_capped(path, kDocumentCap);
  if (!read) {
    browser_->clear();
    return;
  }
  if (type == "htm" || type == "html") {
    const QByteArray bytes(read->bytes.data(), static_cast<qsizetype>(read->bytes.size()));
    auto decoder = QStringDecoder::decoderForHtml(bytes);
    // The decoder is invalid when the page names an encoding that Qt does not support; the page is
    // then read as UTF-8.
    browser_->setHtml(decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes));
  } else {
    browser_->setPlainText(decode_text(read->bytes));
  }
}

void FileInfoWindow::focus_next_button() { next_->setFocus(); }

void FileInfoWindow::focus_previous_button() { previous_->setFocus(); }

void FileInfoWindow::changeEvent(QEvent* event) {
  // The event also comes when the window loses activation, hence the second test.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) place_labels();
  QDialog::changeEvent(event);
}

void FileInfoWindow::mouseMoveEvent(QMouseEvent* event) {
  // The setter may be empty, and calling an empty std::function throws. Mouse tracking brings
  // these events without a pressed button.
  if (set_status_) set_status_(QString());
  QDialog::mouseMoveEvent(event);
}

// The filter sits on the three buttons, so the letters work while one of them has the focus, which
// show_file gives to the next button. U+0422 is Т and U+0418 is И, the Russian letters on the N
// and B keys. Returning true keeps the key from the button itself.
bool FileInfoWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == previous_ || watched == next_ || watched == close_)) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (is_letter_key(key, Qt::Key_N, 0x0422, kXkbKeyN)) {
      emit next_requested();
      return true;
    }
    if (is_letter_key(key, Qt::Key_B, 0x0418, kXkbKeyB)) {
      emit previous_requested();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vr::actions
