#pragma once
// Documents, the document template that joins a document class to its frame
// and view classes, and the manager that owns the templates.
#include <functional>
#include <string>
#include <vector>

#include "platform/CmdTarget.h"

class CView;
class CFrameWnd;
class CMDIChildWnd;
class CDocTemplate;
class CMenu;
using POSITION = intptr_t;  // 0 ends an iteration

class CDocument : public CCmdTarget {
  DECLARE_COMMAND_TABLE()
 public:
  CDocument();
  ~CDocument() override;

  const std::string& GetPathName() const { return path_; }
  virtual void SetPathName(const char* path, BOOL addToRecentFiles = TRUE);
  const std::string& GetTitle() const { return title_; }
  virtual void SetTitle(const char* title);
  BOOL IsModified() const { return modified_; }
  void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified; }
  CDocTemplate* GetDocTemplate() const { return template_; }

  // Tells every view but sender.
  void UpdateAllViews(CView* sender, intptr_t hint = 0, CCmdTarget* object = nullptr);
  const std::vector<CView*>& Views() const { return views_; }
  // Nothing calls it or GetNextView: the program walks Views().
  POSITION GetFirstViewPosition() const { return views_.empty() ? 0 : 1; }
  CView* GetNextView(POSITION& pos) const;
  void AddView(CView* view);
  void RemoveView(CView* view);

  virtual BOOL OnNewDocument();
  // The base checks that the file can be opened for reading and clears the contents.
  virtual BOOL OnOpenDocument(const char* path);
  virtual BOOL OnSaveDocument(const char* path);
  virtual void DeleteContents() {}
  virtual void OnCloseDocument();
  // Asks "是否保存对 <title> 的更改?" when modified; false means the user cancelled.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // File/Save: asks for a name when there is none; clears the modified flag on success.
  BOOL DoFileSave();
  BOOL DoSave(const char* path, BOOL replace = TRUE);

  void OnFileClose();
  void OnFileSave();

  BOOL m_bAutoDelete = TRUE;

 private:
  friend class CDocTemplate;
  void UpdateFrameCounts();
  std::string path_, title_;
  BOOL modified_ = FALSE;
  std::vector<CView*> views_;
  CDocTemplate* template_ = nullptr;
  bool closing_ = false;
};

class CDocTemplate : public CCmdTarget {
 public:
  using DocumentFactory = std::function<CDocument*()>;
  using FrameFactory = std::function<CMDIChildWnd*()>;
  using ViewFactory = std::function<CView*()>;
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId,
                        regFileTypeName };

  CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
  ~CDocTemplate() override;

  std::string GetDocString(DocStringIndex index) const;
  CMenu* Menu() const { return menu_; }

  CDocument* CreateNewDocument();
  CMDIChildWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
  void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
  // With a path: a new document read from it (null when that failed); without: a new empty one.
  virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);
  void SetDefaultTitle(CDocument* document);
  const std::vector<CDocument*>& Documents() const { return documents_; }
  void RemoveDocument(CDocument* document);
  void CloseAllDocuments();

 private:
  UINT resourceId_;
  DocumentFactory makeDocument_;
  FrameFactory makeFrame_;
  ViewFactory makeView_;
  std::vector<CDocument*> documents_;
  CMenu* menu_ = nullptr;
  int untitledCount_ = 0;
};
using CMultiDocTemplate = CDocTemplate;

class CDocManager {
 public:
  ~CDocManager();
  void AddDocTemplate(CDocTemplate* tmpl) { templates_.push_back(tmpl); }
  const std::vector<CDocTemplate*>& Templates() const { return templates_; }
  // Activates the document already open under path, or opens it.
  CDocument* OpenDocumentFile(const char* path);
  BOOL SaveAllModified();
  void CloseAllDocuments();
  std::vector<CDocument*> AllDocuments() const;

 private:
  std::vector<CDocTemplate*> templates_;
};

// The absolute form of path, for comparing documents' paths.
std::string AfxFullPath(const std::string& path);
// What follows the last '/' of path; all of path when it has none.
std::string AfxFileName(const std::string& path);
