/*
 * Drives the host's progress calls through tables of steps, checking the current value and the
 * range after each one, and then checks which calls reach the host. A range is a percentage span
 * laid over what is left between the current value and 100, and a progress value is a percentage
 * of that range. The progress state is shared by all these calls, so each case has to begin with a
 * reset.
 */
#include "Host/HostTestSupport.h"

#include <vector>

namespace
{

enum class Op
{
    Reset,
    Range,    // AppSetProgressRange(a, b)
    Progress, // AppProgress(a)
    Set,      // AppSetProgress(nullptr, a)
    Update,   // AppUpdateProgress(a)
};

struct Step
{
    Op op;
    int64_t a;
    // Used by Range alone; the other steps leave it 0.
    int64_t b;
    // Expected afterwards: the current value and the range.
    int64_t current;
    int64_t low;
    int64_t high;
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};

} // namespace

using HostProgressTest = HostFixture;

TEST_F(HostProgressTest, SubRangesAndNeverDownwards)
{
    // From 25, Range(50, 100) divides the 75 that are left: 25 + 37.5 is cut to 62, and the
    // current value moves up to that low end. From 50, Range(0, 50) gives 50 to 75, and
    // Progress(10) inside it gives 50 + 2.5, cut to 52.
    const Case cases[] = {
        {"ranges from the current value",
         {{Op::Range, 0, 50, 0, 0, 50}, {Op::Progress, 50, 0, 25, 0, 50}, {Op::Range, 50, 100, 62, 62, 100}}},
        {"range over all that is left",
         {{Op::Set, 40, 0, 40, 0, 100},
          {Op::Range, 0, 100, 40, 40, 100},
          {Op::Progress, 50, 0, 70, 40, 100}}},
        {"nested ranges narrow step by step",
         {{Op::Range, 0, 50, 0, 0, 50},
          {Op::Progress, 100, 0, 50, 0, 50},
          {Op::Range, 0, 50, 50, 50, 75},
          {Op::Progress, 10, 0, 52, 50, 75}}},
        {"never downwards",
         {{Op::Progress, 80, 0, 80, 0, 100},
          {Op::Progress, 20, 0, 80, 0, 100},
          {Op::Set, 10, 0, 80, 0, 100},
          {Op::Update, 0, 0, 80, 0, 100}}},
        {"a range below the current value does not lower it",
         {{Op::Set, 60, 0, 60, 0, 100}, {Op::Range, 0, 10, 60, 60, 64}, {Op::Progress, 0, 0, 60, 60, 64}}},
        {"reset goes back to the start",
         {{Op::Set, 90, 0, 90, 0, 100}, {Op::Range, 50, 60, 95, 95, 96}, {Op::Reset, 0, 0, 0, 0, 100}}},
    };
    for (const Case& test : cases)
    {
        AppResetProgress();
        for (size_t i = 0; i < test.steps.size(); ++i)
        {
            const Step& step = test.steps[i];
            switch (step.op)
            {
            case Op::Reset:
                AppResetProgress();
                break;
            case Op::Range:
                AppSetProgressRange(step.a, step.b);
                break;
            case Op::Progress:
                AppProgress(step.a);
                break;
            case Op::Set:
                AppSetProgress(nullptr, step.a);
                break;
            case Op::Update:
                AppUpdateProgress(step.a);
                break;
            }
            // No step expects -1, so an output that is left unwritten fails the checks below.
            int64_t low = -1, high = -1;
            AppGetProgressRange(&low, &high);
            EXPECT_EQ(AppGetProgress(), step.current) << test.name << " step " << i;
            EXPECT_EQ(low, step.low) << test.name << " step " << i;
            EXPECT_EQ(high, step.high) << test.name << " step " << i;
        }
    }
}

TEST_F(HostProgressTest, EveryUpdateShowsTheCurrentValue)
{
    AppSetProgress(nullptr, 30);
    AppSetProgress(nullptr, 20); // lower: still shown, as 30
    AppUpdateProgress(0);        // only re-shows
    AppSetProgressRange(0, 100); // posts nothing
    AppResetProgress();          // posts nothing
    AppUpdateProgress(0);
    // Six calls post four values: two sets, the update that repeats 30, and the update after the
    // reset.
    EXPECT_EQ(m_host.GetProgress(), (std::vector<double>{30, 30, 30, 0}));
    EXPECT_EQ(AppGetProgressMode(), 2);
}
