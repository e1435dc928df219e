// The levels kept in this browser (IndexedDB): each level's name, encoding
// and time in one store, its text in another, so that listing them never
// reads a text. The worker writes them (it has the text); the page lists,
// reads and discards.
const kDatabase = 'diy2lvb-page';
const kLevels = 'levels';
const kTexts = 'texts';

export class Store {
  constructor() {
    this.opened = null;
  }

  database() {
    if (!this.opened) {
      this.opened = new Promise((resolve, reject) => {
        const request = indexedDB.open(kDatabase, 1);
        request.onupgradeneeded = () => {
          request.result.createObjectStore(kLevels, {keyPath: 'id'});
          request.result.createObjectStore(kTexts, {keyPath: 'id'});
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    }
    return this.opened;
  }

  async run(mode, work) {
    const db = await this.database();
    return new Promise((resolve, reject) => {
      const transaction = db.transaction([kLevels, kTexts], mode);
      const result = work(transaction.objectStore(kLevels), transaction.objectStore(kTexts));
      transaction.oncomplete = () => resolve(result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error('aborted'));
    });
  }

  put(level, text) {
    return this.run('readwrite', (levels, texts) => {
      levels.put(level);
      texts.put({id: level.id, text});
    });
  }

  // The level with its text, or undefined.
  async get(id) {
    const found = {};
    await this.run('readonly', (levels, texts) => {
      levels.get(id).onsuccess = (e) => (found.level = e.target.result);
      texts.get(id).onsuccess = (e) => (found.text = e.target.result);
    });
    return found.level && found.text ? {...found.level, text: found.text.text} : undefined;
  }

  remove(id) {
    return this.run('readwrite', (levels, texts) => {
      levels.delete(id);
      texts.delete(id);
    });
  }

  // Newest first, without their texts.
  async list() {
    const found = {records: []};
    await this.run('readonly', (levels) => {
      levels.getAll().onsuccess = (e) => (found.records = e.target.result);
    });
    return found.records.sort((a, b) => b.updated - a.updated);
  }
}
