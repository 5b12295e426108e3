#pragma once
// A stage of the packing pipeline: file bytes flow through the compressor and the
// encryptor into the part writer, each stage pushing its output into the next.

#include <cstddef>
#include <cstdint>

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Put(const uint8_t* data, size_t size) = 0;
};

// Passes bytes on to a target that can change between files (a solid compressor keeps
// its state across files while each file's packed bytes go into that file's part).
class ForwardingSink : public ByteSink {
public:
    void SetTarget(ByteSink* target) { target_ = target; }
    void Put(const uint8_t* data, size_t size) override {
        if (size > 0) target_->Put(data, size);
    }

private:
    ByteSink* target_ = nullptr;
};
