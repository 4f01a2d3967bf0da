/*
 * Turns a byte string into a start world and a list of player actions, and writes such strings
 * from calls. decodePlay reads two header bytes, then opcode after opcode, finds each kind from
 * the running sum of the shares in actionKinds, and takes that kind's parameters through one
 * Reader. PlayWriter goes the other way with the same tables, so its formulas must stay the
 * inverse of those in decodePlay, readPoint and readQueued. The order of the entries in these
 * tables is part of the byte format: moving one changes what the same bytes mean.
 */
#include "play_actions.h"

#include <GL/freeglut.h>

namespace {

// A cursor over bytes it does not own, so they must outlive it. Reads past the end give 0 and
// leave the cursor where it is, so no caller has to check for a parameter cut short.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : at(data), end(data + size) {}
    bool done() const { return at >= end; }
    std::uint8_t next() { return at < end ? *at++ : 0; }
    int signed8() { return int(std::int8_t(next())); }
    int signed16() {
        // The low byte is read in a statement of its own, as the operands of | may be evaluated in
        // either order. Bytes 0xfc 0xff give 0xfffc, which the cast to 16 bits turns into -4.
        const int low = next();
        return int(std::int16_t(std::uint16_t(low | next() << 8)));
    }

private:
    const std::uint8_t* at;
    const std::uint8_t* end;
};

// Walks the shares until the running sum passes the opcode. For opcode 70 the ranges end at 38, 66
// and 106, so it is a click. The shares must add up to 256: with fewer, the opcodes left over read
// as idle; with more, the last kinds could not be reached.
ActionKind kindOfOpcode(std::uint8_t opcode) {
    int first = 0;
    for (const KindShare& share : actionKinds) {
        if (opcode < first + share.opcodes)
            return share.kind;
        first += share.opcodes;
    }
    return ActionKind::idle;
}

// The sum of the shares before the kind: 0 for key down, 38 for key up, 66 for click. kindOfOpcode
// maps the result back to the same kind as long as its share is at least 1.
std::uint8_t firstOpcodeOf(ActionKind kind) {
    int first = 0;
    for (const KindShare& share : actionKinds) {
        if (share.kind == kind)
            break;
        first += share.opcodes;
    }
    return std::uint8_t(first);
}

// Takes one byte, or five when the first is 255. Byte 36 is the crosshair itself (36 % 8 - 4 = 0,
// 36 / 8 - 4 = 0); byte 84 is panel 5, spot 0. The panel range has 128 values, four for each
// panel, so only panels 0 to 31 can be named.
PointChoice readPoint(Reader& in) {
    const int p = in.next();
    if (p < 64)
        return {PointChoice::nearCrosshair, p % 8 - 4, p / 8 - 4};
    if (p < 192)
        return {PointChoice::panel, (p - 64) / 4, p % 4};
    if (p < 255)
        return {PointChoice::edge, (p - 192) % int(windowSpots.size()), 0};
    const int x = in.signed16();
    return {PointChoice::any, x, in.signed16()};
}

std::vector<QueuedInput> readQueued(Reader& in) {
    // 2 to 7 inputs, made in full before the loop fills them; when the bytes run out, the rest
    // read as 0, which is the keyboard going away.
    std::vector<QueuedInput> queued(std::size_t(in.next() % 6 + 2));
    for (QueuedInput& input : queued) {
        const int e = in.next();
        // The low two bits are the kind, so the order of QueuedInput::Kind is part of the format.
        // The first two kinds use nothing else of the byte.
        input.kind = QueuedInput::Kind(e % 4);
        if (input.kind == QueuedInput::press) {
            input.button = e / 4 % 3;
            input.point = readPoint(in);
        } else if (input.kind == QueuedInput::move) {
            // Bits 2 to 4 are dx and bits 5 to 7 dy, each moved down by 4. Byte 151 is 3 + 4 * 5 +
            // 32 * 4: a move by (1, 0).
            input.dx = e / 4 % 8 - 4;
            input.dy = e / 32 - 4;
        }
    }
    return queued;
}

} // namespace

const char* startWorldName(StartWorld world) {
    static const char* const names[] = {"the flat world", "a generated world", "a world full of stone",
                                        "a world walled at every side", "a cave"};
    return names[int(world)];
}

const int leftCopyBlocks[8] = {0, 1, 3, 23, 24, 45, 100, 255};

const char* leftCopyName(LeftCopy copy) {
    static const char* const names[] = {"no copy", "a copy of unsaved changes made from this map",
                                        "a copy of unsaved changes made from another map",
                                        "a copy of unsaved changes that records no map"};
    return names[int(copy)];
}

// Frames cost the most by far (the lists of the chunks edited, the culling,
// the drawing): they come less often than the rest.
const KindShare actionKinds[actionKindCount] = {
    {ActionKind::keyDown, 38, "key down"},
    {ActionKind::keyUp, 28, "key up"},
    {ActionKind::click, 40, "click"},
    {ActionKind::buttonDown, 8, "button down"},
    {ActionKind::buttonUp, 8, "button up"},
    {ActionKind::move, 46, "move"},
    {ActionKind::steps, 54, "steps"},
    // Taken from the end of the steps' share, which no committed seed uses.
    {ActionKind::secondGame, 1, "second game"},
    {ActionKind::copiesLeft, 1, "copies left"},
    {ActionKind::writeRefused, 1, "write refused"},
    {ActionKind::idle, 10, "idle"},
    {ActionKind::frame, 1, "frame"},
    {ActionKind::focusLost, 8, "focus lost"},
    // The kinds after "focus back" took opcodes from the end of its share and
    // of the focus click's: every kind before them keeps its opcodes.
    {ActionKind::focusBack, 3, "focus back"},
    {ActionKind::keyHeldBack, 1, "key held back"},
    {ActionKind::focusReturn, 1, "focus return"},
    {ActionKind::stall, 1, "stall"},
    {ActionKind::focusClick, 1, "focus click"},
    {ActionKind::otherSave, 1, "another save"},
    {ActionKind::mapReplaced, 1, "map replaced"},
    {ActionKind::copyRenamed, 1, "copy renamed"},
    {ActionKind::hideShow, 1, "hide, show"},
    {ActionKind::resize, 1, "resize"},
};

// A parameter byte picks an entry modulo the size, so an added entry changes which key the bytes
// at or above the old size mean. The entry with code -1 must stay last, since keyOp leaves the
// last one out of its search.
const std::vector<PlayKey> keyTable = {
    {false, 'w'},
    {false, 'a'},
    {false, 's'},
    {false, 'd'},
    {false, ' '},
    {false, 'e'},
    {false, 'q'},
    {false, 27},
    {false, 'W'},
    {false, 'A'},
    {false, 'S'},
    {false, 'D'},
    {false, 'E'},
    {false, 'Q'},
    {false, 23},
    {false, 1},
    {false, 19},
    {false, 4},
    {false, 5},
    {false, 17},
    {false, 'x'},
    {false, '1'},
    {false, 13},
    {false, 9},
    {false, 8},
    {false, 127},
    {false, 0},
    {true, GLUT_KEY_SHIFT_L},
    {true, GLUT_KEY_SHIFT_R},
    {true, GLUT_KEY_CTRL_L},
    {true, GLUT_KEY_CTRL_R},
    {true, GLUT_KEY_ALT_L},
    {true, GLUT_KEY_ALT_R},
    {true, GLUT_KEY_LEFT},
    {true, GLUT_KEY_UP},
    {true, GLUT_KEY_RIGHT},
    {true, GLUT_KEY_DOWN},
    {true, GLUT_KEY_F1},
    {true, GLUT_KEY_PAGE_UP},
    {false, -1}, // any character: the next byte
};

std::string describeKey(const PlayKey& key) {
    static const struct {
        int code;
        const char* name;
    } named[] = {{27, "Esc"},      {' ', "Space"},  {13, "Return"}, {9, "Tab"},
                 {8, "BackSpace"}, {127, "Delete"}, {0, "NUL"}};
    static const struct {
        int code;
        const char* name;
    } specials[] = {{GLUT_KEY_SHIFT_L, "Shift_L"},  {GLUT_KEY_SHIFT_R, "Shift_R"}, {GLUT_KEY_CTRL_L, "Control_L"},
                    {GLUT_KEY_CTRL_R, "Control_R"}, {GLUT_KEY_ALT_L, "Alt_L"},     {GLUT_KEY_ALT_R, "Alt_R"},
                    {GLUT_KEY_LEFT, "Left"},        {GLUT_KEY_UP, "Up"},           {GLUT_KEY_RIGHT, "Right"},
                    {GLUT_KEY_DOWN, "Down"},        {GLUT_KEY_F1, "F1"},           {GLUT_KEY_PAGE_UP, "Page_Up"}};
    // Special keys are settled first because their codes overlap the characters': GLUT_KEY_F1 is
    // 1, which as a character is Ctrl+A.
    if (key.special) {
        for (const auto& s : specials)
            if (s.code == key.code)
                return s.name;
        return "special " + std::to_string(key.code);
    }
    // These come before the Ctrl range, which also covers Tab, Return and BackSpace: 9 would
    // otherwise be named Ctrl+I.
    for (const auto& n : named)
        if (n.code == key.code)
            return n.name;
    // Control characters count from Ctrl+A = 1, so 23 is 'A' + 22, Ctrl+W.
    if (key.code >= 1 && key.code <= 26)
        return std::string("Ctrl+") + char('A' + key.code - 1);
    if (key.code > ' ' && key.code < 127)
        return std::string("'") + char(key.code) + "'";
    return "character " + std::to_string(key.code);
}

const unsigned char heldKeys[8] = {'w', 'a', 's', 'd', ' ', 'e', 'q', 27};

// GLUT numbers its three buttons 0 to 2 and freeglut reports the wheel as 3 and 4, so here index
// and value are equal.
const int playButtons[5] = {GLUT_LEFT_BUTTON, GLUT_MIDDLE_BUTTON, GLUT_RIGHT_BUTTON, 3, 4};

const char* buttonName(int button) {
    static const char* const names[] = {"left", "middle", "right", "wheel up", "wheel down"};
    return button >= 0 && button < 5 ? names[button] : "?";
}

// For a window of 800 x 600: corners and middles of the sides, on the last pixel inside (0, 799,
// 599) and just outside (-1, 800, 600).
const std::vector<WindowSpot> windowSpots = {
    {0, 0},     {799, 0}, {0, 599},   {799, 599}, {800, 600}, {-1, -1},  {400, 0},
    {400, 599}, {0, 300}, {799, 300}, {400, 600}, {800, 300}, {-1, 300}, {400, -1},
};

// No input is refused: an empty one gives the flat world with no copy and no actions. The data is
// only read during the call, and the result keeps no pointer into it.
PlayInput decodePlay(const std::uint8_t* data, std::size_t size, std::size_t maxActions, std::size_t maxFrames) {
    Reader in(data, size);
    PlayInput play;
    std::size_t frames = 0;
    const int worldByte = in.next(), seedByte = in.next();
    // The byte is a number with mixed bases 5, 4, 3 and 4, lowest digit first. For 127: world 127
    // % 5 = 2 (stone), copy 25 % 4 = 1 (this map), name 6 % 3 = 0 (shared), folder 2 % 4 = 2 (game
    // ended). The bases multiply to 240, so 240 to 255 repeat the first 16 values.
    play.world = StartWorld(worldByte % startWorldCount);
    play.copy = LeftCopy(worldByte / startWorldCount % leftCopyKinds);
    play.copyName = LeftCopyName(worldByte / (startWorldCount * leftCopyKinds) % leftCopyNames);
    play.folder = LeftFolder(worldByte / (startWorldCount * leftCopyKinds * leftCopyNames) % leftFolderKinds);
    // Bits 0 and 1 are the seed, 2 and 3 the cells less one, 4 to 6 the block's index, 7 the other
    // map. Byte 182 gives seed 2, 2 cells, block 23 and other map 1.
    play.seedIndex = seedByte % generatedSeedCount;
    play.copyCellCount = seedByte / generatedSeedCount % 4 + 1;
    play.copyBlock = leftCopyBlocks[seedByte / 16 % 8];
    play.otherMap = seedByte / 128;
    // The end is checked only before an opcode. An action whose parameters are cut short is still
    // added, with zeros for the missing bytes.
    while (!in.done() && play.actions.size() < maxActions) {
        Action action;
        action.kind = kindOfOpcode(in.next());
        switch (action.kind) {
        case ActionKind::keyDown:
        case ActionKind::keyUp: {
            action.key = keyTable[in.next() % keyTable.size()];
            // Only the last entry has a negative code. The change is made to the action's own copy
            // of the key, not to the table.
            if (action.key.code < 0)
                action.key.code = in.next();
            break;
        }
        case ActionKind::click:
        case ActionKind::buttonDown:
        case ActionKind::buttonUp:
            action.button = in.next() % 5;
            action.point = readPoint(in);
            break;
        case ActionKind::move: {
            const int m = in.next();
            // Four ranges of 64 values, each with its own length: no more bytes, two, four, or a
            // point.
            if (m < 64) {
                action.dx = m % 8 - 4;
                action.dy = m / 8 % 8 - 4;
            } else if (m < 128) {
                action.dx = in.signed8();
                action.dy = in.signed8();
            } else if (m < 192) {
                action.dx = in.signed16();
                action.dy = in.signed16();
            } else {
                action.toPoint = true;
                action.point = readPoint(in);
            }
            break;
        }
        case ActionKind::focusClick: {
            action.button = in.next() % 3;
            action.point = readPoint(in);
            const int t = in.next();
            // Odd means the press comes first here, while in focusReturn below even means the idle
            // does. The other seven bits are a delay from 0 to 127/128 s.
            action.pressFirst = t % 2 == 1;
            action.seconds = (t / 2) / 128.0;
            break;
        }
        case ActionKind::hideShow: {
            const int h = in.next();
            action.hiddenSeen = h % 2 == 1;
            // The second bit is inverted, so that a parameter of 0 gives the keyboard back.
            action.keyboardBack = h / 2 % 2 == 0;
            break;
        }
        case ActionKind::keyHeldBack: {
            const int k = in.next();
            action.key = {false, heldKeys[k % 8]};
            action.awaySeen = k / 8 % 2 == 1;
            break;
        }
        case ActionKind::focusReturn: {
            action.button = in.next() % 3;
            action.point = readPoint(in);
            const int t = in.next();
            action.idleFirst = t % 2 == 0;
            action.seconds = (t / 2) / 128.0;
            break;
        }
        case ActionKind::stall:
            action.queued = readQueued(in);
            break;
        case ActionKind::resize: {
            // The mask brings the signed values back to 0..65535; a negative one would make the
            // remainders, and so the size, negative. The top bit of h is the window manager and is
            // cut off before the height is taken: h = 33367 is 599 + 32768, a managed window 600
            // high.
            const int w = in.signed16() & 0xffff, h = in.signed16() & 0xffff;
            action.width = 1 + w % 2000;
            action.height = 1 + (h & 0x7fff) % 1600;
            action.managed = (h & 0x8000) != 0;
            break;
        }
        case ActionKind::otherSave:
        case ActionKind::mapReplaced:
        case ActionKind::copyRenamed:
        case ActionKind::secondGame:
        case ActionKind::copiesLeft:
        case ActionKind::writeRefused:
            // Kept as the raw byte, parity included: for a second game and a refused write the
            // lowest bit picks between two different events.
            action.fileChoice = in.next();
            break;
        case ActionKind::frame:
            // A frame over the limit stays in the list as idle, so it still counts towards
            // maxActions.
            if (++frames > maxFrames)
                action.kind = ActionKind::idle;
            break;
        case ActionKind::steps: {
            const int s = in.next();
            // Examples: 11 is 12 / 60 = 0.2 s, 192 is 0.25 s, 239 is 12 s, 240 is one minute and
            // 255 is 16 minutes.
            action.seconds = s < 192 ? (s % 12 + 1) / 60.0 : s < 240 ? (s - 191) * 0.25 : (s - 239) * 60.0;
            break;
        }
        default:
            break;
        }
        play.actions.push_back(action);
    }
    return play;
}

// Packs the two header bytes that decodePlay takes apart. `change` is the cells less one, plus 4
// times the block's index, plus 32 times the other map: 13 means 2 cells of block 23. seedIndex
// must be 0 to 3, or it carries over into `change`, which must be 0 to 63 to fit the byte.
PlayWriter::PlayWriter(StartWorld world, int seedIndex, LeftCopy copy, LeftCopyName name, int change, LeftFolder folder)
    : out{std::uint8_t(int(world) +
                       startWorldCount * (int(copy) + leftCopyKinds * (int(name) + leftCopyNames * int(folder)))),
          std::uint8_t(seedIndex + generatedSeedCount * change)} {}

PlayWriter& PlayWriter::op(ActionKind kind) {
    out.push_back(firstOpcodeOf(kind));
    return *this;
}

// Writes a key of the table as its index, and any other character as the last index followed by
// the character: 'w' is the byte 0, 'z' the bytes 39 and 122. The longer form has no room for the
// special flag, so a special key must be in the table.
PlayWriter& PlayWriter::keyOp(ActionKind kind, const PlayKey& key) {
    op(kind);
    // Stops before the last entry, which stands for any character and is not a key to match.
    for (std::size_t i = 0; i + 1 < keyTable.size(); ++i)
        if (keyTable[i].special == key.special && keyTable[i].code == key.code) {
            out.push_back(std::uint8_t(i));
            return *this;
        }
    out.push_back(std::uint8_t(keyTable.size() - 1));
    out.push_back(std::uint8_t(key.code));
    return *this;
}

PlayWriter& PlayWriter::keyDown(unsigned char character) { return keyOp(ActionKind::keyDown, {false, character}); }
PlayWriter& PlayWriter::keyUp(unsigned char character) { return keyOp(ActionKind::keyUp, {false, character}); }
PlayWriter& PlayWriter::specialDown(int glutKey) { return keyOp(ActionKind::keyDown, {true, glutKey}); }
PlayWriter& PlayWriter::specialUp(int glutKey) { return keyOp(ActionKind::keyUp, {true, glutKey}); }

PlayWriter& PlayWriter::clickAtCrosshair(int button) {
    op(ActionKind::click);
    out.push_back(std::uint8_t(button));
    out.push_back(4 + 4 * 8); // offset (0, 0)
    return *this;
}

// The panel must be 0 to 31: readPoint takes a byte of 192 or more as an edge, and one below 64 as
// a point near the crosshair.
PlayWriter& PlayWriter::clickOnPanel(int button, int panel) {
    op(ActionKind::click);
    out.push_back(std::uint8_t(button));
    out.push_back(std::uint8_t(64 + 4 * panel)); // its centre
    return *this;
}

PlayWriter& PlayWriter::clickAt(int button, int x, int y) {
    op(ActionKind::click);
    out.push_back(std::uint8_t(button));
    // Announces a point of two 16-bit values, x first, each from -32768 to 32767.
    out.push_back(255);
    put16(x);
    put16(y);
    return *this;
}

PlayWriter& PlayWriter::move(int dx, int dy) {
    op(ActionKind::move);
    // The first value of the range that takes two 16-bit numbers. Small moves are written this way
    // too.
    out.push_back(128);
    put16(dx);
    put16(dy);
    return *this;
}

// `count` is a number of actions, each of 12 steps or 0.2 s: steps(5) plays one second. Zero or
// less adds nothing.
PlayWriter& PlayWriter::steps(int count) {
    for (int i = 0; i < count; ++i) {
        op(ActionKind::steps);
        out.push_back(11); // 12 steps
    }
    return *this;
}

PlayWriter& PlayWriter::frame() { return op(ActionKind::frame); }
PlayWriter& PlayWriter::focusLost() { return op(ActionKind::focusLost); }
PlayWriter& PlayWriter::focusBack() { return op(ActionKind::focusBack); }

PlayWriter& PlayWriter::focusClick(int button, int panel, bool pressFirst, int delay64) {
    op(ActionKind::focusClick);
    out.push_back(std::uint8_t(button));
    out.push_back(std::uint8_t(64 + 4 * panel)); // its centre
    // decodePlay halves the byte and divides by 128, so 4 * delay64 comes back as delay64 / 64 s.
    // A delay64 above 63 no longer fits the byte.
    out.push_back(std::uint8_t(4 * delay64 + (pressFirst ? 1 : 0)));
    return *this;
}

PlayWriter& PlayWriter::hideAndShow(bool hiddenSeen, bool keyboardBack) {
    op(ActionKind::hideShow);
    out.push_back(std::uint8_t((hiddenSeen ? 1 : 0) + (keyboardBack ? 0 : 2)));
    return *this;
}

PlayWriter& PlayWriter::resize(int width, int height, bool managed) {
    op(ActionKind::resize);
    put16(width - 1);
    // One less than the height, as the reader adds 1 back, with the window manager in the top bit.
    // The height must be 1 to 1600, since larger ones wrap round.
    put16(height - 1 + (managed ? 0x8000 : 0));
    return *this;
}

PlayWriter& PlayWriter::otherSave(int choice) { return fileOp(ActionKind::otherSave, choice); }

PlayWriter& PlayWriter::mapReplaced(int choice) { return fileOp(ActionKind::mapReplaced, choice); }

PlayWriter& PlayWriter::copyRenamed(int choice) { return fileOp(ActionKind::copyRenamed, choice); }

PlayWriter& PlayWriter::fileOp(ActionKind kind, int choice) {
    op(kind);
    out.push_back(std::uint8_t(choice));
    return *this;
}

// For a second game an even byte starts it and an odd one ends it, so the choice goes in the bits
// above the lowest and must be at most 127.
PlayWriter& PlayWriter::secondGameStarts(int choice) { return fileOp(ActionKind::secondGame, 2 * choice); }
PlayWriter& PlayWriter::secondGameEnds() { return fileOp(ActionKind::secondGame, 1); }
PlayWriter& PlayWriter::copiesLeft(int choice) { return fileOp(ActionKind::copiesLeft, choice); }
PlayWriter& PlayWriter::copyNotOurs(int choice) { return fileOp(ActionKind::writeRefused, 2 * choice); }
// Odd, to mean the folder and not the file. 5 seconds are written as 9, and 9 / 2 % 16 + 1 is 5
// again.
PlayWriter& PlayWriter::writesRefused(int seconds) { return fileOp(ActionKind::writeRefused, 2 * (seconds - 1) + 1); }

PlayWriter& PlayWriter::keyHeldBack(unsigned char key, bool awaySeen) {
    op(ActionKind::keyHeldBack);
    int index = 0;
    // The search stops at index 7 without comparing it, so a key that is not in heldKeys is
    // written as the last one, Esc.
    while (index < 7 && heldKeys[index] != key)
        ++index;
    out.push_back(std::uint8_t(index + (awaySeen ? 8 : 0)));
    return *this;
}

PlayWriter& PlayWriter::focusReturn(int button, int panel, bool idleFirst, int delay64) {
    op(ActionKind::focusReturn);
    out.push_back(std::uint8_t(button));
    out.push_back(std::uint8_t(64 + 4 * panel)); // its centre
    // The flag is the reverse of focusClick's: the bit is set when the idle does not come first.
    out.push_back(std::uint8_t(4 * delay64 + (idleFirst ? 0 : 1)));
    return *this;
}

PlayWriter& PlayWriter::stall(const std::vector<Queued>& inputs) {
    op(ActionKind::stall);
    // The reader takes this byte % 6 + 2 inputs. With fewer than 2 or more than 7 the count read
    // would differ from the count written, and the bytes after it would be read out of step.
    out.push_back(std::uint8_t(inputs.size() - 2));
    for (const Queued& input : inputs) {
        switch (input.kind) {
        case QueuedInput::press:
            out.push_back(std::uint8_t(QueuedInput::press + 4 * input.button));
            out.push_back(std::uint8_t(64 + 4 * input.panel));
            break;
        case QueuedInput::move:
            // The inverse of readQueued. dx and dy must be -4 to 3, or one spills into the bits of
            // the other.
            out.push_back(std::uint8_t(QueuedInput::move + 4 * (input.dx + 4) + 32 * (input.dy + 4)));
            break;
        default:
            out.push_back(std::uint8_t(input.kind));
        }
    }
    return *this;
}

// Low byte first, as signed16 reads it. Only the low 16 bits are kept, so -4 becomes 0xfc 0xff and
// reads back as -4.
void PlayWriter::put16(int value) {
    out.push_back(std::uint8_t(value & 0xff));
    out.push_back(std::uint8_t((value >> 8) & 0xff));
}
