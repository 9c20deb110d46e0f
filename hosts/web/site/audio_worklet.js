// The page's sound card: plays the music's blocks (interleaved stereo, as floats) in the order
// the page posts them, and tells the page how many frames it has played, whole blocks included.
// When no block waits it plays silence and counts nothing, so the music pauses rather than
// skips; the page keeps about two seconds posted ahead, enough for a page in the background.
'use strict';

// Frames between two reports: about 23 ms, near the music's own block of 20 ms.
const ReportFrames = 1024;

class BlockPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.offset = 0;  // the next frame of blocks[0]
    this.played = 0;  // frames played from blocks
    this.blocksPlayed = 0;
    this.starved = 0;  // frames of silence since the first block, while no block waited
    this.unreported = 0;
    this.port.onmessage = (event) => this.blocks.push(event.data);
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    let at = 0;
    while (at < left.length && this.blocks.length) {
      const block = this.blocks[0];
      const frames = Math.min(left.length - at, block.length / 2 - this.offset);
      for (let i = 0; i < frames; i++) {
        left[at + i] = block[2 * (this.offset + i)];
        right[at + i] = block[2 * (this.offset + i) + 1];
      }
      at += frames;
      this.offset += frames;
      this.played += frames;
      this.unreported += frames;
      if (this.offset * 2 === block.length) {
        this.blocks.shift();
        this.offset = 0;
        this.blocksPlayed++;
      }
    }
    if (at < left.length && this.played > 0) this.starved += left.length - at;
    left.fill(0, at);
    if (right !== left) right.fill(0, at);
    if (this.unreported >= ReportFrames) {
      this.unreported = 0;
      this.port.postMessage({
        played: this.played, blocks: this.blocksPlayed, starved: this.starved, time: currentTime,
      });
    }
    return true;
  }
}

registerProcessor('vesk-block-player', BlockPlayer);
