// What the UI benchmarks share: a large canvas document, a median timer and the printed report.

import type { CanvasDocument, CanvasEdge, CanvasNode } from "../canvas/model/types";

const hex = (i: number) => i.toString(16).padStart(32, "0");

/** A canvas of text, image, video and audio nodes in turn, media nodes fed by the node before. */
export function makeDocument(count: number): CanvasDocument {
  const nodes: CanvasNode[] = [];
  const edges: CanvasEdge[] = [];
  for (let i = 0; i < count; i++) {
    const position = { x: (i % 50) * 520, y: Math.floor(i / 50) * 320 };
    switch (i % 4) {
      case 0:
        nodes.push({ id: `text-${i}`, type: "text", position, data: { label: `Text ${i}`, kind: "text", content: "一段剧本文字 ".repeat(20), width: 437, height: 169, fontSize: 13 } });
        break;
      case 1:
        nodes.push({
          id: `image-${i}`,
          type: "image",
          position,
          data: { label: "", image: { md5: hex(i), ext: "png" }, prompt: "a red fox in the snow, cinematic", kind: "image", aspectRatio: "16:9", resolution: "2K", count: "1张", mediaOrder: [`text-${i - 1}`], height: 270 },
        });
        edges.push({ id: `e-${i}`, source: `text-${i - 1}`, target: `image-${i}`, type: "animated" });
        break;
      case 2:
        nodes.push({ id: `video-${i}`, type: "video", position, data: { label: `Video ${i}`, video: { md5: hex(i), ext: "mp4" }, prompt: "slow pan", ratio: "16:9", duration: "15", width: 416, height: 234 } });
        edges.push({ id: `e-${i}`, source: `image-${i - 1}`, target: `video-${i}`, type: "animated" });
        break;
      default:
        nodes.push({ id: `audio-${i}`, type: "audio", position, data: { label: `Audio ${i}`, audio: { md5: hex(i), ext: "mp3" }, prompt: "rain", width: 240, height: 80 } });
    }
  }
  return { nodes, edges };
}

export function median(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

/** Median time of `runs` calls after three warm-up calls, in ms. */
export function timeMedian(runs: number, work: () => void): number {
  for (let i = 0; i < 3; i++) work();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    work();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

export interface Report {
  /** One line: the value, its budget and its ratio against a baseline measured in the same run. */
  figure(name: string, value: number, unit: string, budget: number, baselineName: string, baseline: number): void;
  print(title: string): void;
}

export function createReport(): Report {
  const lines: string[] = [];
  return {
    figure(name, value, unit, budget, baselineName, baseline) {
      const verdict = value < budget ? "ok" : "OVER";
      lines.push(
        `${name.padEnd(44)} ${value.toFixed(3).padStart(9)} ${unit.padEnd(3)} budget < ${String(budget).padEnd(4)} ${verdict.padEnd(4)}  ${(value / baseline).toFixed(2)}x ${baselineName}`,
      );
    },
    print(title) {
      console.log(`\n${title}\n${lines.join("\n")}\n`);
    },
  };
}
