#pragma once
// Joins the data events OpenSP gives one after the other on one line into
// one event. Reading a page as UTF-8, OpenSP gives each character of text
// an event of its own: the application then does its per-event work (its
// position asked, the text converted and appended) once a character.
//
// Two data events are joined when the second starts at the position right
// after the first's characters and neither holds a line break (carriage
// return or line feed): there is then nothing between them in the entity,
// and both lie on one line. The joined event has the first one's position.
// Any other event (an entity change among them) first passes on the data
// held. At most kMostChars characters are held: a longer run of text goes on
// in further events, each on the same line after the last.
#include "Checking/OpenSpHeaders.h"

#include <vector>

class COpenSpDataJoiner final : public SGMLApplication
{
public:
    static constexpr size_t kMostChars = 4096;

    explicit COpenSpDataJoiner(SGMLApplication& target) : m_target(target) {}

    // Passes on the data held; called once the parse is over.
    void Flush();

    void appinfo(const AppinfoEvent& event) override;
    void startDtd(const StartDtdEvent& event) override;
    void endDtd(const EndDtdEvent& event) override;
    void endProlog(const EndPrologEvent& event) override;
    void startElement(const StartElementEvent& event) override;
    void endElement(const EndElementEvent& event) override;
    void data(const DataEvent& event) override;
    void sdata(const SdataEvent& event) override;
    void pi(const PiEvent& event) override;
    void externalDataEntityRef(const ExternalDataEntityRefEvent& event) override;
    void subdocEntityRef(const SubdocEntityRefEvent& event) override;
    void nonSgmlChar(const NonSgmlCharEvent& event) override;
    void commentDecl(const CommentDeclEvent& event) override;
    void markedSectionStart(const MarkedSectionStartEvent& event) override;
    void markedSectionEnd(const MarkedSectionEndEvent& event) override;
    void ignoredChars(const IgnoredCharsEvent& event) override;
    void generalEntity(const GeneralEntityEvent& event) override;
    void error(const ErrorEvent& event) override;
    void openEntityChange(const OpenEntityPtr& entity) override;

private:
    SGMLApplication& m_target;
    // The characters held and the position of the first; held while
    // m_chars is not empty.
    std::vector<Char> m_chars;
    Position m_pos = 0;
};
