/*
 * Shows the blocked patterns as editable text and turns that text back into a list. Fill joins the
 * model's patterns for the text box, and Read splits what the box holds.
 */
#include "ScanOptions/BlocksPaneView.h"

#include "ScanOptions/ScanOptionsWidgets.h"
#include "ScanOptions/TokenList.h"

BlocksPaneView::BlocksPaneView(Gtk::Box& pane)
{
    ScanOptionsWidgets::Heading(pane, "Blocked addresses");
    ScanOptionsWidgets::Explanation(pane,
                                    "The scan neither fetches nor checks pages whose address matches one of "
                                    "these patterns. Put one pattern on a line; * stands for any text, as in "
                                    "*/private/* or *.pdf.");
    m_blockedLinksTokenField =
        &ScanOptionsWidgets::TokenField(pane, "blockedLinksTokenField", "Blocked addresses", 300);
}

void BlocksPaneView::Fill(const BlocksPaneModel& model)
{
    ScanOptionsWidgets::SetText(*m_blockedLinksTokenField, TokenList::Join(model.blockedLinks));
}

void BlocksPaneView::Read(BlocksPaneModel& model) const
{
    // Replaces the whole list, so a pattern deleted from the text is gone from the model. Nothing
    // is checked here; that is left to BlocksPaneModel::Validate.
    model.blockedLinks =
        TokenList::Split(ScanOptionsWidgets::TextOf(*m_blockedLinksTokenField), TokenList::Break::WhiteSpace);
}
