#include "platform/Document.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include <algorithm>
#include <unistd.h>

#include "platform/App.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"
#include "platform/Resources.h"
#include "platform/View.h"

std::string AfxFullPath(const std::string& path) {
  if (path.empty()) return path;
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  if (path[0] == '/') return path;
  if (getcwd(buffer, sizeof buffer)) return std::string(buffer) + "/" + path;
  return path;
}

std::string AfxFileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// The name a save without a path proposes: the title, with the first
// extension of the template's patterns (".hdr;*.pic;...") added unless the
// title already ends in one of them.
std::string UntitledSaveName(const std::string& title, const std::string& patterns) {
  const size_t semicolon = patterns.find(';');
  std::string first = patterns.substr(0, semicolon);
  if (first.empty() || first[0] != '.') return title;
  first.erase(0, 1);
  // The title's extension, when it has one the filter lists, says the format
  // already; anything else ("room.hdr 副本") would be an unknown extension.
  const size_t dot = title.find_last_of('.');
  if (dot != std::string::npos) {
    const std::string ext = title.substr(dot + 1);
    size_t start = 0;
    while (start <= patterns.size()) {
      const size_t end = std::min(patterns.find(';', start), patterns.size());
      std::string known = patterns.substr(start, end - start);
      while (!known.empty() && (known[0] == '*' || known[0] == '.')) known.erase(0, 1);
      if (!known.empty() && strcasecmp(known.c_str(), ext.c_str()) == 0) return title;
      start = end + 1;
    }
  }
  return title + "." + first;
}

}  // namespace

// ---- CDocument

BEGIN_COMMAND_TABLE(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
END_COMMAND_TABLE()

CDocument::CDocument() = default;

CDocument::~CDocument() {
  if (template_) template_->RemoveDocument(this);
}

void CDocument::SetPathName(const char* path, BOOL addToRecentFiles) {
  path_ = AfxFullPath(path ? path : "");
  SetTitle(AfxFileName(path_).c_str());
  if (addToRecentFiles && AfxGetApp()) AfxGetApp()->AddToRecentFileList(path_.c_str());
}

void CDocument::SetTitle(const char* title) {
  title_ = title ? title : "";
  UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts() {
  int n = 0;
  for (CView* v : views_)
    if (v->GetParentFrame()) ++n;
  int i = 0;
  for (CView* v : views_) {
    auto* frame = dynamic_cast<CMDIChildWnd*>(v->GetParentFrame());
    if (!frame) continue;
    ++i;
    frame->SetTitle(n > 1 ? title_ + ":" + std::to_string(i) : title_);
  }
  if (CMDIFrameWnd* main = AfxGetMainFrame()) main->OnUpdateFrameTitle();
}

void CDocument::UpdateAllViews(CView* sender, intptr_t hint, CCmdTarget* object) {
  std::vector<CView*> views = views_;
  for (CView* v : views)
    if (v != sender) v->OnUpdate(sender, hint, object);
}

CView* CDocument::GetNextView(POSITION& pos) const {
  if (pos <= 0 || size_t(pos) > views_.size()) {
    pos = 0;
    return nullptr;
  }
  CView* v = views_[size_t(pos - 1)];
  pos = size_t(pos) < views_.size() ? pos + 1 : 0;
  return v;
}

void CDocument::AddView(CView* view) {
  views_.push_back(view);
  view->AttachDocument(this);
}

void CDocument::RemoveView(CView* view) {
  for (size_t i = 0; i < views_.size(); ++i)
    if (views_[i] == view) {
      views_.erase(views_.begin() + long(i));
      break;
    }
  view->AttachDocument(nullptr);
  if (views_.empty() && m_bAutoDelete && !closing_)
    OnCloseDocument();
  else
    UpdateFrameCounts();
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    std::string text = std::string("无法打开文件 (") + (path ? path : "") + ")";
    MessageBoxA(text.c_str(), AfxGetAppName().c_str(), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  std::fclose(f);
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const char*) { return FALSE; }

void CDocument::OnCloseDocument() {
  if (closing_) return;
  closing_ = true;
  BOOL autoDelete = m_bAutoDelete;
  std::vector<CFrameWnd*> frames;
  for (CView* v : views_)
    if (CFrameWnd* f = v->GetParentFrame()) frames.push_back(f);
  for (CFrameWnd* f : frames) f->DestroyWindow();
  DeleteContents();
  closing_ = false;
  if (autoDelete) delete this;
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  std::string text = "是否保存对 " + title_ + " 的更改?";
  switch (MessageBoxA(text.c_str(), AfxGetAppName().c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  for (CView* v : views_)
    if (v->GetParentFrame() && v->GetParentFrame() != frame) return TRUE;
  return SaveModified();
}

BOOL CDocument::DoFileSave() { return DoSave(path_.empty() ? nullptr : path_.c_str()); }

BOOL CDocument::DoSave(const char* path, BOOL replace) {
  std::string target = path ? path : "";
  if (target.empty()) {
    std::string filter;
    std::string ext;
    if (template_) {
      std::string name = template_->GetDocString(CDocTemplate::filterName);
      ext = template_->GetDocString(CDocTemplate::filterExt);
      if (!name.empty()) filter = name + "|*" + ext + "|";
    }
    filter += "All Files (*.*)|*.*||";
    // A name typed without extension gets the first one of the filter.
    std::string defaultExt = ext.empty() || ext[0] != '.' ? std::string() : ext.substr(1, ext.find(';') - 1);
    const std::string proposed = UntitledSaveName(title_, ext);
    CFileDialog dlg(FALSE, defaultExt.empty() ? nullptr : defaultExt.c_str(), proposed.c_str(),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str());
    if (dlg.DoModal() != IDOK) return FALSE;
    target = dlg.GetPathName();
  }
  if (!OnSaveDocument(target.c_str())) return FALSE;
  if (replace && AfxFullPath(target) != path_) SetPathName(target.c_str());
  // A successful File/Save leaves nothing unsaved; writing under a temporary
  // name (plug-ins call OnSaveDocument directly) leaves the flag alone.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

// ---- CDocTemplate

CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame,
                           ViewFactory view)
    : resourceId_(resourceId), makeDocument_(document), makeFrame_(frame), makeView_(view) {
  menu_ = new CMenu;
  if (!menu_->LoadMenu(resourceId)) {
    delete menu_;
    menu_ = nullptr;
  }
}

CDocTemplate::~CDocTemplate() {
  CloseAllDocuments();
  delete menu_;
}

std::string CDocTemplate::GetDocString(DocStringIndex index) const {
  const std::string* s = res::String(resourceId_);
  if (!s) return std::string();
  size_t start = 0;
  for (int i = 0; i < int(index); ++i) {
    size_t nl = s->find('\n', start);
    if (nl == std::string::npos) return std::string();
    start = nl + 1;
  }
  size_t end = s->find('\n', start);
  return s->substr(start, end == std::string::npos ? std::string::npos : end - start);
}

CDocument* CDocTemplate::CreateNewDocument() {
  CDocument* d = makeDocument_();
  if (!d) return nullptr;
  d->template_ = this;
  documents_.push_back(d);
  return d;
}

void CDocTemplate::RemoveDocument(CDocument* document) {
  for (size_t i = 0; i < documents_.size(); ++i)
    if (documents_[i] == document) {
      documents_.erase(documents_.begin() + long(i));
      break;
    }
  document->template_ = nullptr;
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd*) {
  CMDIFrameWnd* main = AfxGetMainFrame();
  if (!main) return nullptr;
  CMDIChildWnd* frame = makeFrame_();
  CView* view = makeView_();
  if (!frame || !view || !frame->Create(main, document, view)) {
    delete view;
    delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible) {
  if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) child->InitialUpdateFrame(document, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* document) {
  document->SetTitle((GetDocString(docName) + std::to_string(++untitledCount_)).c_str());
}

CDocument* CDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;  // the frame must not take the document with it yet
  CMDIChildWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    delete doc;
    return nullptr;
  }
  if (!path) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      frame->DestroyWindow();
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(path)) {
      frame->DestroyWindow();  // takes the document with it
      return nullptr;
    }
    doc->SetPathName(path);
  }
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}

void CDocTemplate::CloseAllDocuments() {
  std::vector<CDocument*> docs = documents_;
  for (CDocument* d : docs) d->OnCloseDocument();
}

// ---- CDocManager

CDocManager::~CDocManager() {
  for (CDocTemplate* t : templates_) delete t;
}

std::vector<CDocument*> CDocManager::AllDocuments() const {
  std::vector<CDocument*> all;
  for (CDocTemplate* t : templates_)
    for (CDocument* d : t->Documents()) all.push_back(d);
  return all;
}

CDocument* CDocManager::OpenDocumentFile(const char* path) {
  if (!path || templates_.empty()) return nullptr;
  std::string full = AfxFullPath(path);
  for (CDocument* d : AllDocuments()) {
    if (!d->GetPathName().empty() && d->GetPathName() == full) {
      if (!d->Views().empty())
        if (auto* f = dynamic_cast<CMDIChildWnd*>(d->Views().front()->GetParentFrame())) f->ActivateFrame();
      return d;
    }
  }
  return templates_.front()->OpenDocumentFile(path);
}

BOOL CDocManager::SaveAllModified() {
  for (CDocument* d : AllDocuments())
    if (!d->SaveModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments() {
  for (CDocTemplate* t : templates_) t->CloseAllDocuments();
}
