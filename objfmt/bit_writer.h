// Packs fields of 1 to 16 bits into bytes, most significant bit first.
#pragma once

#include <cstdint>
#include <vector>

namespace objfmt {

// Where finished bytes go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void PutByte(uint8_t b) = 0;
};

// A sink that keeps the bytes in memory.
class VectorSink : public ByteSink {
public:
    void PutByte(uint8_t b) override { bytes.push_back(b); }
    std::vector<uint8_t> bytes;
};

class BitWriter {
public:
    explicit BitWriter(ByteSink& sink) : sink_(sink) {}

    // Puts the low n bits of value (1 <= n <= 16), most significant first.
    void Put(unsigned n, uint16_t value);
    // Writes a partly filled byte with its remaining low bits zero.
    void Flush();
    // True when no bit is waiting in the byte under construction.
    bool AtByteBoundary() const { return free_ == 8; }
    // How many bits wait in the byte under construction (0 to 7).
    unsigned PendingBits() const { return 8 - free_; }

private:
    ByteSink& sink_;
    uint8_t current_ = 0;
    unsigned free_ = 8;
};

}  // namespace objfmt
