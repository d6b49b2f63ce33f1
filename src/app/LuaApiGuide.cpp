/*
 * Builds the Markdown guide to how the host and the Lua scripts meet, as one string. Two fixed
 * texts hold the prose and the hand-written tables; between them go a template table read from the
 * combat code and a sample recording written by InputRecording, so those two parts follow the code
 * while the prose must be edited by hand. LuaApiGuide() joins the four pieces in an order the
 * texts depend on: one ends just before a table, the other inside an open code block.
 */
#include "app/LuaApiGuide.h"

#include <cstdio>

#include "app/InputRecording.h"
#include "combat/monsters/WaveString.h"

namespace luagame {
namespace {

// A raw string, so quotes, backslashes and line breaks reach the output as typed, and the text
// must not contain a closing parenthesis directly followed by a double quote, which would end it.
// The last lines announce the templates and leave a blank line, so that the table from
// TemplateTable() starts a block of its own.
constexpr const char* kCalls =
    R"(Each class below lists what a script may call, with one line on what it does.
Signatures are `Class.Op(...)` for static operations and `obj:Op(...)` for methods; a `?`
marks an argument that may be left out or a result that may be nil.

## What the host calls in the scripts

Named calls: the host runs a module by name (from the script bundles), then calls a
global function. An error in either is logged with its traceback.

| When | Module run | Function called | What the host relies on |
|---|---|---|---|
| the Lua host starts (first content check) | `Main.lua` | `Main()` | nothing |
| every content check at start-up | `Version` | `Version.GetVersion()` | first result: the content version, an integer above 0; packaged content is extracted when the installed copy's version is lower |
| the content is ready and the loading screen is done | `Logic/Game` | `Game.OnInitOK()` | nothing; it closes the loading screen and opens the first panel |

Tables the host reads from the scripts' globals (raw reads: no script code runs):

| Table | Read | What the host relies on |
|---|---|---|
| `Skills.Table` | by the skill registry when the fight is set up (else at the first pick) | per skill id 1 to 12 a row with the numbers of what it does, as each needs them: `attack`, `hp`, `heal`, `chance`, `cost` (per cent) and `cooldown` (seconds); a missing or bad number is logged, and that skill then does nothing |
| `PlayGuide` | by `--autoplay` at its first panel and again after the scripts are reloaded | lists of texts `Onward`, `LeaveAlone`, `Strikes`, `Guards`, `Stronger`, `Sturdier` and the texts `Revive` and `Restart`; when one is missing or bad it is logged and the autoplay taps no button |

Stored callbacks: a script hands a function to the host, which calls it later with these
arguments (a callback never given is skipped):

| Given to | Called with |
|---|---|
| `CombatPanelManager:AddPanelLuaHandle(f)` | a HUD code (below), and a skill id for codes 7 and 8; code 4 is sent at once |
| `MonsterManager:AddLuaMonsterHandle(f)` | the new level number; before it returns, `f` hands that level's wave string to `MonsterManager:OnAddMonsterList` |
| `RewardedVideoMgr:ShowRewardedVideo(f)` | once: `true` when the video was watched and rewarded, else `false` (at once when none is loaded) |
| `RewardedVideoMgr:SetLuaCallback(f)` | on every change of the playing state: `true` while a video plays, `false` after |
| `MyGameAnalyticsMgr:GetRank(n, f)` | the leaderboard response text |
| `ResourceManager:LoadPrefab`, `LoadMaterial`, `LoadTexture` | once: an array of the loaded assets, in the order asked |
| `PanelManager:CreatePanel(name, f)` | the new panel's object, once |
| `PanelManager:StartDelayedCall(seconds, f)` | nothing, once after the delay |
| `SoundManager:AsyLoadAudioClip(names, f)` | nothing, once all clips are loaded |
| `GameEventHandles:AddPointerClick(f)` and the other `Add...` | the event data (`PointerEventData`; `BaseEventData` for select and deselect) |
| `LuaUIEvent:AddClick(f)` | the clicked object, on each click of its button |
| `LuaMonoComponent:SetLuaCallback(f)` | the object's lifecycle step: `"Awake"`, `"Start"`, `"Update"` (each frame), `"FixedUpdate"`, `"OnDestroy"` |
| `--script FILE` | the file runs as a coroutine once `Game.OnInitOK()` returned; returning ends the run with exit 0, an error with exit 1 |

## Combat HUD codes

The fight asks the scripts for its panels through the function given to
`CombatPanelManager:AddPanelLuaHandle`: `f(code)` or `f(code, skillId)`.

| Code | Sent when | The demo scripts open |
|---|---|---|
| 1 | the between-levels step of level 1 and every 5th level after it (6, 11, ...) | the skill drop (three skills to pick from) |
| 2 | the pause button or Escape (`OnSuspend`) | the pause panel |
| 3 | the between-levels step of other levels divisible by 4 | the question panel |
| 4 | a new level starts, and once when the callback is given | nothing (a sound and a log line) |
| 5 | two seconds after the hero falls (`OpenSettltment`) | the settlement panel |
| 6 | the between-levels step of level 3 | the weapon gift |
| 7, skill id | an answer's reward is a skill (`OnLuaAddSkill`) | adds that skill |
| 8, skill id | the between-levels step of levels divisible by 5 (`GiveSkill`) | the skill offer |

## Wave strings and group templates

A level's wave is a string the script passes to `MonsterManager:OnAddMonsterList`: groups
separated by `,`, each group `TEMPLATE|DELAY` (further `|` numbers are ignored), e.g.
`"1|0,6|2.5,15|4"`: template 1 at once, template 6 2.5 s later, template 15 4 s after that.
A group's delay runs only while at most 3 monsters are alive; groups come from alternate
sides of the hero. A bad group is logged, naming it, and left out; once a wave is cleared
the next level starts and the function given to `MonsterManager:AddLuaMonsterHandle` is
asked for its wave. The templates (kinds: 1 fox, 2 monkey, 3 bird; spawn distance from the
hero in world units):

)";

// Starts with a line break so that the heading stands clear of the last table row, and ends right
// after an opening code fence, which LuaApiGuide() closes behind the example. The backslash in
// `down\|up` stays in the output, where it keeps Markdown from reading the bar as a cell border.
constexpr const char* kRecording = R"(
## The `--record` file

A text file, one line each, written as the run goes (so a killed run still replays up to
its last event); `--replay FILE` reads it. Lines after the header, in order:

| Line | Meaning |
|---|---|
| `luagame-input 1` | the header (format version 1) |
| `seed N` | the run's random seed |
| `content MD5` | the MD5 of the packaged content's `files.txt` (optional) |
| `key FRAME NAME down\|up` | a key event applied in frame FRAME |
| `pointer FRAME ID down\|move\|up X Y` | a touch or click, in window pixels from the bottom left |
| `focus FRAME lost\|gained` | the window lost or regained the focus before frame FRAME |
| `end FRAME` | the frame the run ended on (missing when it was killed) |

Frames count from 1 and never go down. An example, written by the recorder itself:

```
)";

std::string TemplateTable() {
    std::string out = "| Template | Monsters | Kinds | Spawn distance |\n|---|---|---|---|\n";
    // Indexed by kind, with an unused empty entry at 0 so that kind 1 is names[1].
    const char* names[] = {"", "fox", "monkey", "bird"};
    // Numbers run from 1 to kTemplateCount inclusive, as in a wave string, so a new template gets
    // its row once that constant counts it.
    for (int number = 1; number <= combat::kTemplateCount; ++number) {
        const auto& kinds = combat::TemplateKinds(number);
        std::string kindText;
        for (int kind : kinds) {
            // A kind other than 1 or 2 is printed as names[3], which keeps the index inside the
            // array; a further kind needs its own name and a wider test here. Kinds 1, 1, 3 give
            // "fox, fox, bird", three monsters in the count column.
            kindText += std::string(kindText.empty() ? "" : ", ") +
                        names[kind >= 1 && kind <= 2 ? kind : 3];
        }
        char distance[16];
        // %g drops trailing zeros, so 12.0 prints as 12 and 7.5 as 7.5; with its six significant
        // digits the longest number still fits the 16 bytes.
        std::snprintf(distance, sizeof distance, "%g", combat::SpawnDistance(number));
        out += "| " + std::to_string(number) + " | " + std::to_string(kinds.size()) + " | " +
               kindText + " | " + distance + " |\n";
    }
    return out;
}

// Fills a recording by hand and lets ToText() write it, so the example follows the format when
// that changes.
std::string RecordingExample() {
    InputRecording r;
    r.seed = 2749301;
    r.content = "3f2a9c0d5b7e41f6a8d2c4e6b1a3f5e1";
    RecordedEvent key;
    key.frame = 40;
    key.key = {engine::KeyCode::A, true};
    // Copied from the press to keep the same key code: A goes down in frame 40 and up in frame 44.
    RecordedEvent up = key;
    up.frame = 44;
    up.key.down = false;
    RecordedEvent pointer;
    pointer.frame = 52;
    pointer.isKey = false;
    pointer.pointer.position = {270, 960};
    RecordedEvent focus;
    // Like the key events, this one leaves isKey at its default, so isFocus is what tells them
    // apart.
    focus.frame = 70;
    focus.isFocus = true;
    focus.focused = false;
    // Frames go 40, 44, 52, 70 and end at 600, in keeping with the guide's rule that they never go
    // down.
    r.events = {key, up, pointer, focus};
    r.endFrame = 600;
    return r.ToText();
}

}  // namespace

std::string LuaApiGuide() {
    // kCalls and kRecording are plain character pointers, so a std::string has to stand between
    // them for + to join text. The closing text starts with the fence that ends the block
    // kRecording opened.
    return kCalls + TemplateTable() + kRecording + RecordingExample() +
           "```\n\nThe classes follow, by name.\n";
}

}  // namespace luagame
