#pragma once
// One OpenSP run kept for later: the events it delivered, with their texts
// and with the line and column of every position an event handler reads,
// and how the run ended. A run made ahead of the page's check (on a worker,
// see OpenSpRunAhead.h) is recorded by COpenSpRecorder and replayed into the
// validator when the check reaches the page.
//
// Recorded: the events CHtmlValidator handles (openEntityChange, startDtd,
// startElement, endElement, data, sdata, pi, commentDecl, error). A handler
// reads a position through Location(entity, position): each entity the run
// opened is replayed as an entity of the recording that answers, for the
// positions the run's events named, the line and column OpenSP's own entity
// gave. Those are the events' own positions and, at an element's end, the
// position of the last start tag of an element declared EMPTY (the
// validator pulls issue locations there). The places are kept as runs on
// their lines (most events of a line are a column a position apart), so
// a position between two of one run answers the column between them.
#include "Checking/ColumnMap.h"
#include "Checking/OpenSpHeaders.h"
#include "Checking/OpenSpRun.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class COpenSpRecording
{
public:
    // A text of the recording: where its characters start (in bytes) and
    // how many.
    struct CText
    {
        uint32_t m_start = 0;
        uint32_t m_length = 0;
    };
    struct CChunk
    {
        CText m_data;
        CText m_entityName;
        bool m_isSdata = false;
        bool m_isNonSgml = false;
        uint32_t m_nonSgmlChar = 0;
    };
    // An attribute with a value (the names of a start tag's attributes are
    // kept as one list, shared by the tags with the same list; most of the
    // attributes a document type declares are implied).
    struct CAttribute
    {
        uint32_t m_index = 0;
        CText m_tokens;
        uint8_t m_type = 0;
        uint8_t m_defaulted = 0;
        uint32_t m_firstChunk = 0;
        uint32_t m_chunkCount = 0;
    };
    enum class Kind : uint8_t
    {
        OpenEntity,
        StartDtd,
        StartElement,
        EndElement,
        Data,
        Sdata,
        Pi,
        CommentDecl,
        Error,
    };
    struct CEvent
    {
        Kind m_kind = Kind::Data;
        // The event's own small fields: the error type, the content type and
        // included flag of a start tag, the external id flags of a DTD.
        uint8_t m_flags = 0;
        uint8_t m_subtype = 0;
        // Positions past 32 bits are not recorded (see COpenSpRecorder).
        uint32_t m_pos = 0;
        // The main text (data, name, message), a second one (entity name).
        CText m_text;
        CText m_second;
        // The texts of the comments and separators, of the external id, of
        // the attribute names, from here on; a start tag's attributes with
        // values are m_second's count from its start.
        uint32_t m_first = 0;
        uint32_t m_count = 0;
    };
    // The line and column OpenSP gave for a position in one entity.
    struct CPlace
    {
        SGMLApplication::Position m_pos = 0;
        unsigned long m_line = 0;
        unsigned long m_column = 0;
    };
    // Places one after the other on one line, each as many columns from the
    // first as it is positions from it: the positions from m_pos to
    // m_pos + m_span. A line or column OpenSP did not know (all bits set)
    // is kept as all 32 bits set.
    struct CPlaceRun
    {
        uint32_t m_pos = 0;
        uint32_t m_span = 0;
        uint32_t m_line = 0;
        uint32_t m_column = 0;
    };

    // Delivers the events to the application as OpenSP did; stops with
    // TimeLimit when delivering them takes longer than the limit (as a run
    // would be halted). Otherwise returns how the recorded run ended.
    OpenSpRunEnd Replay(SGMLApplication& application, std::chrono::milliseconds timeLimit) const;

    // Bytes held, for the bound on recordings kept at once.
    size_t GetSize() const;

    // The recording as bytes, to hand a run made in another process of
    // the program over (Checking/Linux/OpenSpForkRun.h): its events and
    // end, not the error or the column map, which the caller makes.
    std::string ToBytes() const;
    // The recording those bytes hold; null when they hold none (a texts or
    // list outside its bounds included).
    static std::unique_ptr<COpenSpRecording> FromBytes(std::string_view bytes);

    OpenSpRunEnd m_end = OpenSpRunEnd::NotRun;
    std::string m_error;
    CColumnMap m_columns;

private:
    friend class COpenSpRecorder;

    // The characters of the texts, seven bits a byte.
    std::vector<uint8_t> m_bytes;
    // The most characters the texts of one event have.
    size_t m_mostEventChars = 0;
    std::vector<CEvent> m_events;
    std::vector<CAttribute> m_attributes;
    std::vector<CChunk> m_chunks;
    // Comments and their separators, external id texts, attribute names.
    std::vector<CText> m_texts;
    // The places of each entity the run opened, by position.
    std::vector<std::shared_ptr<const std::vector<CPlaceRun>>> m_entities;
};

// Records the events it receives; given to RunOpenSp in place of the
// validator. A run given the recorder's stop flag (RunOpenSp) halts at its
// next event once Cancel was called.
class COpenSpRecorder final : public SGMLApplication, public COpenSpParseWatcher
{
public:
    COpenSpRecorder();
    ~COpenSpRecorder() override;

    // Thread-safe: asks the run to stop at its next event.
    void Cancel();
    const std::atomic<bool>& GetStopFlag() const;
    bool IsCancelled() const;
    // The recording so far, with the run's end (once the run is over).
    std::unique_ptr<COpenSpRecording> Take(OpenSpRunEnd end, const std::string& error,
                                           const CColumnMap& columns);

    void openEntityChange(const OpenEntityPtr& entity) override;
    void startDtd(const StartDtdEvent& event) override;
    void startElement(const StartElementEvent& event) override;
    void endElement(const EndElementEvent& event) override;
    void data(const DataEvent& event) override;
    void sdata(const SdataEvent& event) override;
    void pi(const PiEvent& event) override;
    void commentDecl(const CommentDeclEvent& event) override;
    void error(const ErrorEvent& event) override;
    // The positions not asked yet are asked while the entities answer.
    void ParseEnded() override;

private:
    struct CState;
    COpenSpRecording::CEvent& Add(COpenSpRecording::Kind kind, Position pos);
    COpenSpRecording::CText Keep(const CharString& text);
    // Keeps the names of the tag's attributes: where their list starts.
    uint32_t KeepNameList(const StartElementEvent& event);
    // Notes the line and column of the position in the current entity
    // (those past all noted before are asked together, see
    // CState::PlacePending).
    void Place(Position pos);

    std::unique_ptr<CState> m_state;
};
