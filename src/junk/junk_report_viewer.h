#pragma once
// The junk report viewer: the report's lines in a grid, numbered, with the count label and the
// buttons that erase the report and close the window.

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "common/texts.h"
#include "junk/junk_report.h"

class QLabel;
class QTableWidget;

namespace vr::junk {

class JunkReportViewer : public QDialog {
  Q_OBJECT

 public:
  using StatusSetter = std::function<void(const QString&)>;

  // The grid starts with its header and one empty data row.
  JunkReportViewer(const Texts& texts, StatusSetter set_status, QWidget* parent = nullptr);

  // One data row per report line, numbered from 1.
  void set_lines(const std::vector<ReportLine>& lines);
  void set_count_label(const QString& text);

  int data_rows() const;
  // Text of a data row's column (0: the number, 1 to 4: path, size, date, time).
  QString cell(int row, int column) const;
  QString header(int column) const;
  QString count_label() const;

 signals:
  // The erase button was pressed.
  void erase_requested();

 private:
  void set_row(int row, const QStringList& texts);
  // Widths that show the number, size, date and time whole.
  void fit_columns();

  QTableWidget* grid_ = nullptr;
  QLabel* count_label_ = nullptr;
};

}  // namespace vr::junk
