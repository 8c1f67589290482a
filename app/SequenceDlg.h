#pragma once
// The exposure-sequence dialogs: the table of 8-bit photographs both share
// (loading, ordering, the scale columns and their cell editor, the exposure
// steps, removing rows and the channel radios), the calibration's dialog that
// only picks a sequence, and the HDR assembly that measures and merges one.
// What the table holds and how edits change it is ExposureSequence's; these
// classes keep the list control in step with it.
#include <string>

#include "hdr/ExposureSequence.h"
#include "platform/Dialog.h"
#include "platform/ListCtrl.h"
#include "app/Resource.h"

class CSequenceDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  CSequenceDlg(UINT idd, const SequenceTableStyle& style, CWnd* parent);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

  // The rows in table order, with the channel whose scales the table shows.
  const ExposureSequence& Sequence() const { return m_sequence; }

  // One row for the file at the end of the table, or the message saying why not.
  void AddImageFile(const std::string& path);
  void SortByBrightness();
  // Rewrites the scale, key and notes columns of the row; a row outside the table is ignored.
  void UpdateRow(int row);
  void UpdateAllRows();

  // Tests: told of each file as it is added (the wait cursor is on then).
  static void (*AddImageFileObserver)(const std::string& path);

  ExposureSequence m_sequence;
  int m_editRow = -1, m_editColumn = -1;
  CButton m_channelB, m_channelG, m_channelR, m_channelAll;
  CEdit m_cellEditor;
  CListCtrl m_list;

 protected:
  void OnLoadImages();
  void OnRemoveImage();
  void OnListClick(NMHDR* notice, LRESULT* result);
  void OnCellEditKillFocus();
  void OnNextCell();
  void OnStepPreset1() { ApplyStep(m_sequence.Style().presetSteps[0]); }
  void OnStepPreset2() { ApplyStep(m_sequence.Style().presetSteps[1]); }
  void OnStepPreset3() { ApplyStep(m_sequence.Style().presetSteps[2]); }
  void OnCustomStep();
  void OnChannelAll() { SetChannel(AllChannels); }
  void OnChannelR() { SetChannel(RedChannel); }
  void OnChannelG() { SetChannel(GreenChannel); }
  void OnChannelB() { SetChannel(BlueChannel); }

 private:
  void OpenCellEditor(int row, int column);
  void ApplyStep(float step);
  void SetChannel(SequenceChannel channel);
  // Column 0 and the item data of every row from the records, the other columns by UpdateRow.
  void RewriteRows();
};

// Dialog 159: picks the calibration sequence; its OK only closes it.
class CCalibSequenceDlg : public CSequenceDlg {
 public:
  enum { IDD = IDD_CALIB_SEQUENCE };
  explicit CCalibSequenceDlg(CWnd* parent = nullptr);
};

// Dialog 147: the sequence, its response curve, the measured or preset
// exposure steps, and Generate, which merges it into a new document.
class CAssembleHDRDlg : public CSequenceDlg {
  DECLARE_COMMAND_TABLE()
 public:
  enum { IDD = IDD_ASSEMBLE_HDR };
  explicit CAssembleHDRDlg(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // Generate: the merge into a new document "生成HDR图像", then the dialog closes.
  void OnOK() override;

  void OnCalculate();
  void OnChangeCurve();

  std::string m_curveFileName;
  float m_gamma = 2.2f;
  float m_curves[3][256];  // red, green, blue
  CStatic m_curveLabel;
  CEdit m_upperLimit, m_lowerLimit;
};

// The main frame's Create command: the assembly dialog, modal, without a parent.
void AssembleHDRFromSequence();
