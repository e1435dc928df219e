// The levels kept in this browser (IndexedDB): each with its text, name and
// encoding, so that a reload or a closed tab loses nothing.
const kDatabase = 'diy2lvb-page';
const kLevels = 'levels';

export class Store {
  constructor() {
    this.opened = null;
  }

  database() {
    if (!this.opened) {
      this.opened = new Promise((resolve, reject) => {
        const request = indexedDB.open(kDatabase, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(kLevels, {keyPath: 'id'});
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    }
    return this.opened;
  }

  async run(mode, work) {
    const db = await this.database();
    return new Promise((resolve, reject) => {
      const transaction = db.transaction(kLevels, mode);
      const request = work(transaction.objectStore(kLevels));
      transaction.oncomplete = () => resolve(request && request.result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error('aborted'));
    });
  }

  put(record) {
    return this.run('readwrite', (levels) => levels.put(record));
  }

  get(id) {
    return this.run('readonly', (levels) => levels.get(id));
  }

  remove(id) {
    return this.run('readwrite', (levels) => levels.delete(id));
  }

  // Newest first, without their texts.
  async list() {
    const records = [];
    await this.run('readonly', (levels) => {
      const cursor = levels.openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        const {text, ...rest} = at.value;
        records.push({...rest, length: text.length});
        at.continue();
      };
      return null;
    });
    return records.sort((a, b) => b.updated - a.updated);
  }
}
