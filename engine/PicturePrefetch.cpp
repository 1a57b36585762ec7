#include "engine/PicturePrefetch.h"

#include <package/PictureRecord.h>
#include <package/PictureScaling.h>

namespace {

bool SameCursor(PictureCursor a, PictureCursor b) { return a.index == b.index && a.offset == b.offset; }

}  // namespace

bool PrepareAfterTransition(uint32_t displayMs, uint32_t transitionMs) {
  return displayMs == 0 || displayMs >= transitionMs + kQuietPrepareMs;
}

PreparedPicture PreparePicture(const ByteSource& source, const PictureStreamExtent& stream,
                               const ShowLayout& show, PictureCursor at) {
  PreparedPicture picture;
  picture.at = at;
  try {
    const std::vector<uint8_t> body = ReadPictureRecordAt(source, stream, at.offset);
    picture.recordLength = static_cast<uint32_t>(body.size());
    const PictureScale scale = ScaleAt(show.scales, at.index);
    if (scale != PictureScale::BySize) {
      const PictureSize own = PictureRecordSize(body.data(), body.size());
      const ScaledPart part =
          ScaleToScreen(scale, own.width, own.height, show.screenWidth, show.screenHeight).part;
      Bitmap24 decoded =
          ReadPictureRecord(body.data(), body.size(), part.scaledWidth, part.scaledHeight);
      const bool whole = part.width == part.scaledWidth && part.height == part.scaledHeight;
      picture.bitmap = whole && decoded.width == part.width && decoded.height == part.height
                           ? std::move(decoded)
                           : ResampleSmooth(decoded, part);
      picture.width = own.width;
      picture.height = own.height;
      return picture;
    }
    picture.stretched = at.index >= 0 && static_cast<size_t>(at.index) < show.playList.size() &&
                        PlacePicture(show.playList[static_cast<size_t>(at.index)], 0, 0,
                                     show.screenWidth, show.screenHeight).stretch;
    if (!picture.stretched) {
      picture.bitmap = ReadPictureRecord(body.data(), body.size());
    } else {
      picture.bitmap = ReadPictureRecord(body.data(), body.size(), show.screenWidth, show.screenHeight);
      if (picture.bitmap.width != show.screenWidth || picture.bitmap.height != show.screenHeight) {
        picture.bitmap = ResampleArea(picture.bitmap, show.screenWidth, show.screenHeight);
      }
    }
    picture.width = picture.bitmap.width;
    picture.height = picture.bitmap.height;
  } catch (...) {
    picture.bitmap = Bitmap24();
    picture.failure = std::current_exception();
  }
  return picture;
}

PicturePrefetch::PicturePrefetch(std::unique_ptr<ByteSource> source, PictureStreamExtent stream,
                                 ShowLayout show, ShownPictureMaker makeShown)
    : source_(std::move(source)), stream_(stream), show_(std::move(show)),
      makeShown_(std::move(makeShown)) {
  worker_.Start([this] { Run(); });
}

PicturePrefetch::~PicturePrefetch() {
  {
    WorkerThread::Locked lock(worker_);
    stop_ = true;
  }
  worker_.NotifyAll();
  worker_.Join();
}

void PicturePrefetch::RestartAt(PictureCursor at) {
  ready_.clear();
  next_ = at;
  ++generation_;
  halted_ = false;
  worker_.NotifyAll();
}

PreparedPicture PicturePrefetch::Take(PictureCursor at) {
  WorkerThread::Locked lock(worker_);
  if (held_) {
    held_ = false;
    worker_.NotifyAll();
  }
  const bool expected = ready_.empty() ? !halted_ && SameCursor(next_, at)
                                       : SameCursor(ready_.front().at, at);
  if (!expected) RestartAt(at);
  while (ready_.empty()) worker_.Wait();
  PreparedPicture picture = std::move(ready_.front());
  ready_.pop_front();
  // A picture without a play-list entry fails at its tick: nothing to wait for.
  const size_t index = static_cast<size_t>(picture.at.index);
  held_ = show_.transitionMs > 0 && picture.at.index >= 0 && index < show_.playList.size() &&
          PrepareAfterTransition(DisplayIntervalMs(show_.playList[index]), show_.transitionMs);
  worker_.NotifyAll();
  return picture;
}

void PicturePrefetch::TransitionEnded() {
  WorkerThread::Locked lock(worker_);
  held_ = false;
  worker_.NotifyAll();
}

void PicturePrefetch::Run() {
  WorkerThread::Locked lock(worker_);
  while (!stop_) {
    if (halted_ || held_ || ready_.size() >= kAhead) {
      worker_.Wait();
      continue;
    }
    const PictureCursor at = next_;
    const unsigned generation = generation_;
    worker_.Unlock();
    PreparedPicture picture = PreparePicture(*source_, stream_, show_, at);
    if (makeShown_ && !picture.failure) {
      picture.shown = makeShown_(picture.bitmap);
      if (picture.shown) picture.bitmap = Bitmap24();
    }
    // The next picture as the tick's cursor will reach it; a failure, or a position that does
    // not fit, ends the preparing (the tick stops the show there).
    PictureCursor after;
    bool more = !picture.failure;
    if (more) {
      try {
        after = AdvancePictureCursor(at, show_.count, picture.recordLength);
      } catch (...) {
        more = false;
      }
    }
    worker_.Lock();
    if (generation != generation_) continue;
    ready_.push_back(std::move(picture));
    next_ = after;
    halted_ = !more;
    worker_.NotifyAll();
  }
}
