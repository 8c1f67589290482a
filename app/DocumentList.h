#pragma once
// The drop-down lists of open documents in the dialogs that combine or convert
// images: each item is a document's title and carries the document; and what
// those dialogs do to a document they write their result into.
#include "platform/Controls.h"

class CHDRDoc;

// Adds the title of every open document, in the template's order (a sorted
// list puts each at its place), and selects select's item when it is one of
// them. Returns whether it was.
bool FillDocumentList(CComboBox& list, const CHDRDoc* select);
// The document of the selected item; null when nothing is selected or the
// item carries none.
CHDRDoc* SelectedDocument(const CComboBox& list);

// The dialog wrote new pixels into target, an open document: closing its
// window must ask to save them, and every one of its views shows them.
void MarkTargetChanged(CHDRDoc* target);
