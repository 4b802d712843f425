/*
 * Turns the network messages into bytes and back, and rejects input that breaks the format. A
 * message is a kind byte followed by that kind's fields; ReadMessage picks the branch by kind and
 * pulls the fields through a Reader, whose flags say why a read failed. HelloBytes, WelcomeBytes,
 * RefusedBytes and WriteKeys write the same layouts, so a change to a field's order or width has
 * to be made on both sides. Stream pieces have no writer here and are handed back as a pointer
 * into the input.
 */
#include "net/messages.h"


namespace zulan::net {

namespace {

// Reads fields front to back; any read past the end marks the whole message as cut short.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Byte(uint8_t& value) {
        // The comma expression sets the flag and returns false; the other reads fail in the same
        // way.
        if (at_ >= size_) return short_ = true, false;
        value = data_[at_++];
        return true;
    }
    bool Fixed(uint64_t& value, int bytes) {
        // at_ does not pass size_, so this subtraction cannot wrap, and a field that does not fit
        // is left wholly unread.
        if (size_ - at_ < static_cast<size_t>(bytes)) return short_ = true, false;
        value = 0;
        // Lowest byte first, whatever the machine's own order: 0x34 0x12 reads as 0x1234.
        for (int i = 0; i < bytes; ++i) value |= uint64_t{data_[at_++]} << (8 * i);
        return true;
    }
    // Seven bits a byte, lowest first; at most ten bytes and no bits past 64.
    bool Varint(uint64_t& value) {
        // For example 0xAC 0x02 gives 0x2C, then 2 << 7, together 300. The bytes 0x80 0x00 would
        // be a longer spelling of 0 and are refused.
        value = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            // The tenth byte has room for one bit only, bit 63; any higher value bit would be
            // shifted out unnoticed.
            if (shift == 63 && (b & 0x7E)) return overlong_ = true, false;
            value |= uint64_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) {
                // The shortest form only, so one message has one spelling.
                if (shift > 0 && b == 0) return overlong_ = true, false;
                return true;
            }
        }
        // Reached when the tenth byte still says that another follows.
        return overlong_ = true, false;
    }
    bool Text(std::string& text, size_t limit) {
        uint8_t length = 0;
        if (!Byte(length)) return false;
        // The limit is tested before the bytes are looked for, so a length over it is reported as
        // too long even if the message also ends early.
        if (length > limit) return tooLong_ = true, false;
        if (size_ - at_ < length) return short_ = true, false;
        text.assign(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return true;
    }
    bool AtEnd() const { return at_ == size_; }
    bool CutShort() const { return short_; }
    bool Overlong() const { return overlong_; }
    bool TooLong() const { return tooLong_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool short_ = false, overlong_ = false, tooLong_ = false;
};

void PutFixed(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Text over the limit is cut, not refused. The length goes into one byte, so the limit must not
// exceed 255.
void PutText(std::string& out, const std::string& text, size_t limit) {
    size_t length = text.size() < limit ? text.size() : limit;
    out += static_cast<char>(length);
    out.append(text, 0, length);
}

bool ValidRole(uint8_t role) { return role == uint8_t(Role::Player) || role == uint8_t(Role::Watcher); }

bool ReadHello(Reader& in, Hello& hello, const char*& why) {
    // Fixed fills 64 bits whatever the width, so the two bytes land here before being narrowed.
    uint64_t protocol = 0;
    uint8_t role = 0;
    for (char m : Magic) {
        uint8_t b = 0;
        if (!in.Byte(b)) return why = "a hello cut short", false;
        if (b != static_cast<uint8_t>(m)) return why = "a hello from another program", false;
    }
    if (!in.Fixed(protocol, 2)) return why = "a hello cut short", false;
    hello.protocol = static_cast<uint16_t>(protocol);
    // A peer speaking another version of the messages is answered before the rest is read, so it
    // hears why it is refused even when the rest of its hello is laid out differently.
    if (hello.protocol != ProtocolVersion) return true;
    // Both a missing byte and an unknown role come here; CutShort tells them apart, since only a
    // read past the end sets it.
    if (!in.Byte(role) || !ValidRole(role)) return why = in.CutShort() ? "a hello cut short" : "a hello with no role", false;
    hello.role = static_cast<Role>(role);
    if (!in.Text(hello.program, MaxProgramBytes) || !ValidProgramText(hello.program))
        return why = in.CutShort() ? "a hello cut short" : "a hello with a version that is not one", false;
    // The program text has already passed, so TooLong can only mean the join word here.
    if (!in.Fixed(hello.archiveSize, 8) || !in.Fixed(hello.archiveDigest, 8) || !in.Text(hello.word, MaxWordBytes))
        return why = in.TooLong() ? "a hello with a join word that is too long" : "a hello cut short", false;
    return true;
}

}  // namespace

// Refuses spaces, control characters and the empty text, as the program text of a peer ends up in
// lines shown to the user.
bool ValidProgramText(const std::string& text) {
    if (text.empty() || text.size() > MaxProgramBytes) return false;
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                  c == '+' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// On false, message may be partly filled and must not be used. The reason is a phrase that fits
// after "sent", which is how the sessions put it into their lines.
bool ReadMessage(const uint8_t* data, size_t size, Message& message, const char*& why) {
    why = "";
    if (size == 0) return why = "an empty message", false;
    if (size > MaxMessageBytes) return why = "a message larger than any the game sends", false;
    Reader in(data + 1, size - 1);
    message.kind = static_cast<Kind>(data[0]);
    switch (message.kind) {
        case Kind::Hello:
            if (size > MaxHelloBytes) return why = "a hello larger than any the game sends", false;
            if (!ReadHello(in, message.hello, why)) return false;
            // Returns ahead of the check for leftover bytes, because the rest of such a hello is
            // unread. Of its fields only the protocol has been filled in.
            if (message.hello.protocol != ProtocolVersion) return true;
            break;
        case Kind::Welcome: {
            uint8_t role = 0;
            if (!in.Byte(role) || !ValidRole(role) || !in.Byte(message.welcome.leadFrames))
                return why = "a welcome that is not one", false;
            message.welcome.role = static_cast<Role>(role);
            break;
        }
        case Kind::Refused: {
            uint8_t reason = 0;
            // A range test, which holds only while Version is the lowest reason, Protocol the
            // highest and no value between them is unused.
            if (!in.Byte(reason) || reason < uint8_t(Refusal::Version) || reason > uint8_t(Refusal::Protocol))
                return why = "a refusal that is not one", false;
            message.refused.reason = static_cast<Refusal>(reason);
            if (!in.Text(message.refused.program, MaxProgramBytes) || !ValidProgramText(message.refused.program))
                return why = "a refusal that is not one", false;
            break;
        }
        case Kind::Stream:
            if (size < 2) return why = "an empty piece of the stream", false;
            // No copy is made: the pointer is good only as long as the caller's buffer.
            message.stream = data + 1;
            message.streamSize = size - 1;
            return true;
        case Kind::Keys: {
            if (size > MaxKeyMessageBytes) return why = "keys in a message larger than any the game sends", false;
            KeyMessage& keys = message.keys;
            uint8_t count = 0;
            if (!in.Varint(keys.frame) || !in.Byte(count))
                return why = in.Overlong() ? "keys for a frame written in too many bytes" : "keys cut short", false;
            // Tested before the loop, which writes into the fixed events array by this count.
            if (count > MaxKeysPerMessage) return why = "more keys in a message than a frame holds", false;
            keys.count = count;
            for (uint8_t i = 0; i < count; ++i) {
                uint8_t b = 0;
                if (!in.Byte(b)) return why = "keys cut short", false;
                KeyEvent& e = keys.events[i];
                // One byte holds a whole key event: KeyDownBit says press or release, and the
                // other bits are the control.
                e.control = b & static_cast<uint8_t>(~KeyDownBit);
                e.down = (b & KeyDownBit) != 0;
                if (e.control > PauseControl) return why = "a key that is not one of a player's", false;
                // Pause sends no release: it is a press and nothing else.
                if (e.control == PauseControl && !e.down) return why = "a release of Pause", false;
            }
            break;
        }
        default:
            return why = "a message of no kind the game sends", false;
    }
    // Every byte must be accounted for, so a count smaller than the keys that follow is refused
    // too.
    if (!in.AtEnd()) return why = "a message with bytes after its end", false;
    return true;
}

// The magic and the protocol come first and must stay there: they are what a peer with another
// layout can still read.
std::string HelloBytes(const Hello& hello) {
    std::string out(1, static_cast<char>(Kind::Hello));
    out.append(Magic, 4);
    PutFixed(out, hello.protocol, 2);
    out += static_cast<char>(hello.role);
    PutText(out, hello.program, MaxProgramBytes);
    PutFixed(out, hello.archiveSize, 8);
    PutFixed(out, hello.archiveDigest, 8);
    PutText(out, hello.word, MaxWordBytes);
    return out;
}

std::string WelcomeBytes(const Welcome& welcome) {
    return {static_cast<char>(Kind::Welcome), static_cast<char>(welcome.role), static_cast<char>(welcome.leadFrames)};
}

// Carries the host's program text so that PeerRefusalLine can show both versions.
std::string RefusedBytes(const Refused& refused) {
    std::string out{static_cast<char>(Kind::Refused), static_cast<char>(refused.reason)};
    PutText(out, refused.program, MaxProgramBytes);
    return out;
}

size_t WriteKeys(const KeyMessage& keys, std::array<uint8_t, MaxKeyMessageBytes>& out) {
    size_t at = 0;
    out[at++] = static_cast<uint8_t>(Kind::Keys);
    uint64_t frame = keys.frame;
    // The test comes last so that frame 0 still writes one byte. Frame 300 writes 0xAC, the low
    // seven bits with the mark that more follow, and then 0x02.
    do {
        uint8_t b = frame & 0x7F;
        frame >>= 7;
        out[at++] = static_cast<uint8_t>(b | (frame ? 0x80 : 0));
    } while (frame);
    // Keys past the cap are left out, keeping the count within what ReadMessage takes. The array
    // must have room for the kind, up to ten frame bytes, the count and one byte a key.
    uint8_t count = keys.count < MaxKeysPerMessage ? keys.count : static_cast<uint8_t>(MaxKeysPerMessage);
    out[at++] = count;
    for (uint8_t i = 0; i < count; ++i)
        out[at++] = static_cast<uint8_t>(keys.events[i].control | (keys.events[i].down ? KeyDownBit : 0));
    return at;
}

}  // namespace zulan::net
