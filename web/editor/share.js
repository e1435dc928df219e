// A level as a link's fragment: its name, encoding and text as JSON,
// deflated and written in base64url. The browser's own compression; nothing
// leaves the page.
async function through(stream, bytes) {
  const piped = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

export async function packLevel(level) {
  const packed = await through(new CompressionStream('deflate-raw'), new TextEncoder().encode(JSON.stringify(level)));
  let text = '';
  for (let i = 0; i < packed.length; i += 0x8000) text += String.fromCharCode(...packed.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export async function unpackLevel(fragment) {
  const base64 = fragment.replace(/-/g, '+').replace(/_/g, '/');
  const packed = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const level = JSON.parse(new TextDecoder().decode(await through(new DecompressionStream('deflate-raw'), packed)));
  if (typeof level.text !== 'string') throw new Error('no text');
  return level;
}
