// The headless machine's shots: 8-bit BMP files, bottom row first, the palette 6-bit values
// times four.
import fs from "node:fs";

export function readBmp(file) {
  const b = fs.readFileSync(file);
  if (b.toString("latin1", 0, 2) !== "BM") throw new Error(`${file} is not a BMP file`);
  const offset = b.readUInt32LE(10);
  const headerSize = b.readUInt32LE(14);
  const width = b.readInt32LE(18);
  const height = b.readInt32LE(22);
  if (b.readUInt16LE(28) !== 8) throw new Error(`${file} is not an 8-bit BMP file`);
  const dac = new Uint8Array(768);
  for (let k = 0; k < 256; ++k) {
    const e = 14 + headerSize + 4 * k;
    dac[3 * k] = b[e + 2] >> 2;
    dac[3 * k + 1] = b[e + 1] >> 2;
    dac[3 * k + 2] = b[e] >> 2;
  }
  const stride = (width + 3) & ~3;
  const indices = new Uint8Array(width * Math.abs(height));
  for (let y = 0; y < Math.abs(height); ++y) {
    const row = height > 0 ? Math.abs(height) - 1 - y : y;
    b.copy(indices, y * width, offset + row * stride, offset + row * stride + width);
  }
  return { width, height: Math.abs(height), dac, indices };
}

// The picture in RGBA as the browser's canvas holds it: each 6-bit value spread over 8 bits.
export function expandBmp(bmp) {
  const expand = (c) => (c << 2) | (c >> 4);
  const rgba = Buffer.alloc(bmp.width * bmp.height * 4);
  for (let i = 0; i < bmp.indices.length; ++i) {
    const k = bmp.indices[i];
    rgba[4 * i] = expand(bmp.dac[3 * k]);
    rgba[4 * i + 1] = expand(bmp.dac[3 * k + 1]);
    rgba[4 * i + 2] = expand(bmp.dac[3 * k + 2]);
    rgba[4 * i + 3] = 255;
  }
  return { ...bmp, rgba };
}
