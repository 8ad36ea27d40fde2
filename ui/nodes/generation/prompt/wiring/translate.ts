// The backend's translation of a prompt.

import { apiRequest } from "@/backend";
import { translatedText } from "../model/translation";

export async function translatePrompt(text: string): Promise<string> {
  return translatedText(await apiRequest("/api/translate", { method: "POST", body: JSON.stringify({ text }) }));
}
